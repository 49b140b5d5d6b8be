// What a rebuild puts in place of a translation that is missing (an identifier line a CAT tool
// dropped, a trans1 file that ends on an identifier line): the source text, read again from the
// drawing the pair was extracted from, and the handle of its object for the report.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "roundtrip/host.h"

namespace verbadraft {

struct SourceTexts {
  std::map<std::uint32_t, std::u16string> texts;    // by identifier
  std::map<std::uint32_t, std::u16string> handles;  // by identifier, where the object has one
  std::string unavailable;  // why no source text could be had; empty when they were found
};

// The drawing beside the pair (NAME.dxf for NAME-trans1.txt) is scanned as extraction scans it,
// with the host's options; its texts are taken only when the scan gives the trans2 file line for
// line, so that a drawing changed since, or extracted with other options, gives no wrong text.
// The handles come from the trans2 file when the drawing cannot give them.
SourceTexts FindSourceTexts(Host& host, const std::string& trans1, const std::string& trans2,
                            const std::set<std::uint32_t>& ids);

}  // namespace verbadraft
