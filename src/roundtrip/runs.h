// The runs of the translation round trip. Each goes through its selection, talks to its user
// only through the host, and has one failure path.
#pragma once

#include <cstdint>

#include "roundtrip/host.h"

namespace verbadraft {

// What a run came to, for callers that need an exit status (the window ignores it).
struct RunResult {
  bool selected = false;      // at least one file was selected
  bool failed = false;        // a file of the run failed
  int failures = 0;           // files that failed
  bool cancelled = false;     // the user stopped the run
  int identifier_errors = 0;  // re-construction: tokens without their identifier line
  int lines_left_out = 0;     // re-construction: translated lines that did not reach the drawing
  int processed = 0;          // files written
  int skipped = 0;            // files left alone because the overwrite question said No
  int changed_sources = 0;    // re-construction: XLIFF units whose source the drawing no longer has
  // extraction: units given an earlier translation (exact) or offered one (fuzzy)
  std::uint64_t carried_exact = 0, carried_fuzzy = 0;
  bool ok() const {
    return selected && !failed && !cancelled && identifier_errors == 0 && lines_left_out == 0 &&
           changed_sources == 0;
  }
};

// What the runs of the left-hand pane (extraction, word count) say when nothing is selected.
inline constexpr const char* kSelectFromLeftList =
    "Please select at least one file from the left-hand file list.";

// Writes the translation file pair of every selected drawing (left-hand pane).
RunResult ExtractText(Host& host, const FileSelection& selection);
// Rebuilds the drawing of every selected trans1 file (right-hand pane).
RunResult ReconstructDxf(Host& host, const FileSelection& selection);

}  // namespace verbadraft
