// Word counting for the hosts: the Count Words run and the report a translator quotes from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft {

// One drawing's figures, over the text segments extraction with the same options would write.
struct DrawingCount {
  std::string path;
  std::int64_t segments = 0;
  std::int64_t words = 0;           // by Palabras
  std::int64_t cjk_characters = 0;  // Han, kana and Hangul, which quotes count one by one
  std::int64_t characters = 0;      // white space left out
  std::int64_t repeated = 0;        // segments whose text an earlier segment of the run had
  std::string not_counted;          // why the drawing could not be counted; empty when it was

  // Adds the figures of another row (a drawing to a total, or totals of two runs).
  void Add(const DrawingCount& other) {
    segments += other.segments;
    words += other.words;
    cjk_characters += other.cjk_characters;
    characters += other.characters;
    repeated += other.repeated;
  }
};

struct CountReport {
  std::vector<DrawingCount> drawings;
  DrawingCount total;  // path "Total"; drawings that were not counted add nothing
};

struct CountSettings {
  // The ICU locale ("en", "es_ES") whose grouping separator the logged counts show; empty for
  // ICU's default locale.
  std::string locale;
  // When set, receives one row per drawing and the total. Only then are the texts of the run
  // remembered, to find repetitions: one copy of each distinct text.
  CountReport* report = nullptr;
};

// The Count Words run over the selected drawings (left-hand pane). A drawing that cannot be
// counted is logged as "Not counted" with its cause and sets result.failed; the run goes on
// with the next drawing. result.processed is the number of drawings counted. Throws Error only
// when the number format of the locale cannot be made, before anything is logged.
RunResult CountWords(Host& host, const FileSelection& selection,
                     const CountSettings& settings = {});

// Writes the report as JSON when the path ends in ".json" (any case), else as CSV; both UTF-8.
// Throws Error when the file cannot be written.
void WriteCountReport(const CountReport& report, const std::string& path);

}  // namespace verbadraft
