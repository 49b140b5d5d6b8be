// Earlier translations as the XLIFF writer puts them into a unit: an exact match as its target,
// a fuzzy one as an alternative translation.
#pragma once

#include <vector>

#include "roundtrip/earlier.h"
#include "xliff/units.h"

namespace verbadraft::xliff {

// A part of an earlier unit as inline content beside `source`: each code takes the element and
// id of the source's element that holds the same code (each used once), a code the source lacks
// becomes a <ph> of its own id, and a character XML cannot carry a <ph> holding its escape.
std::vector<Inline> InlineOf(const std::vector<UnitPiece>& pieces,
                             const std::vector<Inline>& source);

// The state-qualifier of an exact match.
const char* QualifierOf(const EarlierMatch& match);

// The file name that <alt-trans origin> shows.
std::string OriginOf(const EarlierMatch& match);

}  // namespace verbadraft::xliff
