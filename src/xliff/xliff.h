// XLIFF 1.2 translation files: the writer that extraction feeds beside the trans2 file, and
// the reader that the re-construction takes its units from. Hosts hand Format() to the runs.
#pragma once

#include "roundtrip/xliff_format.h"

namespace verbadraft::xliff {

inline constexpr const char* kNamespace = "urn:oasis:names:tc:xliff:document:1.2";

const XliffFormat& Format();

}  // namespace verbadraft::xliff
