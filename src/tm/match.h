// How alike two sources are, as CAT tools score fuzzy matches: by the edit distance between their
// words, each formatting code counting as one word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/xliff_format.h"

namespace verbadraft::tm {

// A source's words as numbers: a word is a run of letters and digits, a letter of a script
// written without spaces (Han, kana, Thai...) a word by itself, every other character but
// white space a word of its own (punctuation changes a match too), every code one word.
using Words = std::vector<std::uint64_t>;
Words WordsOf(const std::vector<UnitPiece>& source);

// 100 × (1 − distance / the longer one's number of words), rounded down; the word-level edit
// distance counts words inserted, deleted and replaced. At most 99: 100 is kept for sources
// equal character for character, which the memory finds by their keys (two sources of the same
// words that differ only in spacing score 99).
int Similarity(const Words& a, const Words& b);

// The source as one string, codes marked apart from text, for finding equal sources.
std::u16string KeyOf(const std::vector<UnitPiece>& source);

}  // namespace verbadraft::tm
