// Whether a translation changes any text of its drawing: a rebuild that changes none gives the
// drawing back as it was, its text styles included.
#pragma once

#include <string>

#include "roundtrip/host.h"
#include "roundtrip/scanner.h"
#include "roundtrip/translations.h"

namespace verbadraft {

// Scans the source drawing (NAME.dxf beside the pair) as extraction did, and compares each
// segment with the translation of its identifier; true at the first that differs or is
// missing. The scan stops there, and keeps nothing of what it read.
bool AnyTextChanged(Host& host, const std::string& source, const DrawingHeader& header,
                    Translations& translations);

}  // namespace verbadraft
