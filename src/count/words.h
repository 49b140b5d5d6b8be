// Palabras: the word rule that translators quote and bill by.
#pragma once

#include <cstdint>
#include <string_view>

#include "roundtrip/host.h"

namespace verbadraft {

// The number of words of x, in every script. A word is a maximal run of letters (with the
// combining marks that follow), decimal digits and hyphen-minus that holds a letter or a digit
// (a hyphen or a run of hyphens standing alone is no word); a letter of a script written
// without spaces between words (Han, Hiragana, Katakana, Thai, Lao, Khmer, Myanmar) is a word by
// itself, as CAT tools count them. Every other character separates words and counts nothing.
// A word that holds a digit counts only while the host's Flag::kNumbers (ignore words with
// numbers) is off; the flag is read as such a word ends. number_words, when given, is added the
// words that hold a digit whether they count or not. The count has no 16-bit limit.
std::int64_t Palabras(std::u16string_view x, Host& host, std::int64_t* number_words = nullptr);

// Whether c is a letter of a script written without spaces between words (Han, Hiragana,
// Katakana, Thai, Lao, Khmer, Myanmar): CAT tools count each such letter a word, and score
// matches by it.
bool IsWordByItself(char32_t c);

// The characters of x that quotes for Chinese, Japanese and Korean are made by: those of the
// Han, Hiragana, Katakana and Hangul scripts, and the letters these scripts share (the prolonged
// sound mark of kana). Their shared punctuation counts nothing.
std::int64_t CjkCharacters(std::u16string_view x);

}  // namespace verbadraft
