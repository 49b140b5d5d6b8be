/*
 * Turns a unit's source pieces into word hashes and into a plain key, and scores two word lists by
 * word-level edit distance as a percentage for fuzzy matches.
 */
#include "tm/match.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <functional>

#include "count/words.h"

namespace verbadraft::tm {

namespace {

// Code texts and text runs apart in a key: characters no drawing text carries.
constexpr char16_t kCodeOpen = 0xFDD0, kCodeClose = 0xFDD1;

std::uint64_t Hash(std::u16string_view word, bool code) {
  // The low bit keeps a code piece and a text word with the same characters apart.
  return std::hash<std::u16string_view>()(word) * 2 + (code ? 1 : 0);
}

void TextWords(std::u16string_view text, Words& words) {
  std::size_t i = 0, start = std::u16string_view::npos;
  auto end_word = [&](std::size_t at) {
    if (start != std::u16string_view::npos)
      words.push_back(Hash(text.substr(start, at - start), false));
    start = std::u16string_view::npos;
  };
  while (i < text.size()) {
    const std::size_t at = i;
    UChar32 c;
    // U16_NEXT steps over a surrogate pair as one character, and at keeps its first unit, so the
    // substring covers both units.
    U16_NEXT(text.data(), i, text.size(), c);
    if (u_isUWhiteSpace(c)) {
      end_word(at);
    } else if (IsWordByItself(static_cast<char32_t>(c)) ||
               !(u_isalnum(c) || u_getCombiningClass(c) != 0 ||
                 u_charType(c) == U_NON_SPACING_MARK)) {
      // Punctuation and characters that stand alone become one-character words: "Pipe, 2x" gives
      // "Pipe", "," and "2x".
      end_word(at);
      words.push_back(Hash(text.substr(at, i - at), false));
    } else if (start == std::u16string_view::npos) {
      start = at;
    }
  }
  end_word(text.size());
}

}  // namespace

Words WordsOf(const std::vector<UnitPiece>& source) {
  Words words;
  for (const UnitPiece& p : source) {
    if (p.code)
      words.push_back(Hash(p.text, true));
    else
      TextWords(p.text, words);
  }
  return words;
}

int Similarity(const Words& a, const Words& b) {
  const std::size_t longer = std::max(a.size(), b.size());
  if (longer == 0) return 0;
  // One row of the edit distance table at a time.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  const std::size_t distance = row[b.size()];
  // The distance never exceeds the longer length: 4 words against 5 at distance 1 gives (5 - 1) *
  // 100 / 5 = 80.
  const int score = static_cast<int>((longer - distance) * 100 / longer);
  // Identical word lists score 99 here, never 100.
  return std::min(score, 99);
}

std::u16string KeyOf(const std::vector<UnitPiece>& source) {
  std::u16string key;
  for (const UnitPiece& p : source) {
    // The marks keep code "a" followed by text "b" from having the same key as text "ab".
    if (p.code) key += kCodeOpen;
    key += p.text;
    if (p.code) key += kCodeClose;
  }
  return key;
}

}  // namespace verbadraft::tm
