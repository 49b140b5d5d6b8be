/*
 * Checks the word rule of Palabras and the CJK character count on UTF-16 text. A table of named
 * strings gives each one's count when words holding a digit are ignored and when they are counted,
 * across scripts, dashes and surrogates. Further checks cover a count beyond 16 bits and
 * CjkCharacters on Han, kana and Hangul.
 */
#include "count/words.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::RecordingHost;

// The words of text; number_words gets those that hold a digit, counted or not.
std::int64_t Count(std::u16string_view text, bool ignore_numbers, std::int64_t* number_words) {
  RecordingHost host;
  // Palabras takes the ignore choice from the host's kNumbers flag, so each call gets a fresh
  // host. number_words may be null, as the two-argument overload passes.
  host.flags[Flag::kNumbers] = ignore_numbers;
  return Palabras(text, host, number_words);
}

std::int64_t Count(std::u16string_view text, bool ignore_numbers) {
  return Count(text, ignore_numbers, nullptr);
}

// "Room 101" is 1 word when digits are ignored and 2 when they are counted. "3.5" splits at the
// point into two numbers, so 0 or 2. A hyphen joins letters but is no word alone, and "-5" is a
// number.
TEST(Palabras, WordRule) {
  struct Row {
    const char* name;
    std::u16string text;
    std::int64_t ignoring_numbers, counting_numbers;
  } rows[] = {
      {"empty", u"", 0, 0},
      {"separators only", u" . ,\t. ", 0, 0},
      {"two words", u"Hello world", 2, 2},
      {"upper case", u"HELLO", 1, 1},
      {"apostrophe separates", u"don't", 2, 2},
      {"hyphen joins", u"e-mail", 1, 1},
      {"lone hyphen is no word", u"a - b", 2, 2},
      {"run of hyphens is no word", u"a -- b ---", 2, 2},
      {"hyphen at a word's edge", u"-b a- -", 2, 2},
      {"minus sign of a number", u"-5", 0, 1},
      {"other dashes separate", u"e\u2011mail a\u2013b", 4, 4},
      {"number after a word", u"Room 101", 1, 2},
      {"number before a word", u"101 Room", 1, 2},
      {"bare number", u"1999", 0, 1},
      {"letter and digit", u"A4", 0, 1},
      {"decimal point separates", u"3.5", 0, 2},
      {"question mark separates", u"Is it OK?", 3, 3},
      {"question marks alone", u"??", 0, 0},
      {"accented Latin", u"Größe café", 2, 2},
      {"decomposed accent stays in its word", u"cafe\u0301 ok", 2, 2},
      {"Cyrillic", u"Перв. примен. Подп.", 3, 3},
      {"Greek", u"Καλημέρα κόσμε", 2, 2},
      {"Arabic", u"مرحبا بالعالم", 2, 2},
      {"Hebrew", u"שלום עולם", 2, 2},
      {"Devanagari with vowel signs and virama", u"नमस्ते दुनिया", 2, 2},
      {"Korean words are spaced", u"안녕하세요 세계", 2, 2},
      {"Chinese, one word a character", u"中文字", 3, 3},
      {"Japanese kanji and kana", u"日本語のテキスト", 8, 8},
      {"Thai, marks after a letter add nothing", u"สวัสดี", 4, 4},
      {"Latin word ends at a Chinese character", u"ab中cd", 3, 3},
      {"digits of other scripts", u"Raum ١٢ ๑๒", 1, 3},
      {"number with a Chinese character", u"3号", 1, 2},
      {"replacement character, emoji, unpaired surrogate", u"caf\uFFFD \U0001F600 \xD800", 1, 1},
      {"letter above U+FFFF", u"\U00010400\U00010401 \U00020000", 2, 2},
  };
  for (const auto& r : rows) {
    // The words with digits are the ones the choice adds, told apart either way.
    for (bool ignore : {true, false}) {
      std::int64_t number_words = 0;
      EXPECT_EQ(Count(r.text, ignore, &number_words),
                ignore ? r.ignoring_numbers : r.counting_numbers)
          << r.name;
      // number_words holds the difference in both modes, so "Room 101" reports 1 whether or not
      // the 101 is counted.
      EXPECT_EQ(number_words, r.counting_numbers - r.ignoring_numbers) << r.name;
    }
  }
}

TEST(Palabras, CountHasNo16BitLimit) {
  std::u16string text;
  for (int i = 0; i < 40000; ++i) text += u"w ";
  // 40,000 words is more than a 16-bit counter holds (65,535).
  EXPECT_EQ(Count(text, true), 40000);
}

TEST(CjkCharacters, HanKanaAndHangulWithoutPunctuation) {
  struct Row {
    const char* name;
    std::u16string text;
    std::int64_t want;
  } rows[] = {
      {"Chinese with punctuation", u"中文，你好。", 4},
      {"Japanese with a prolonged sound mark", u"コーヒーを飲む。", 7},
      {"Korean with a space", u"안녕 세계", 4},
      {"other scripts and digits", u"Größe Перв. ไทย 12 ١٢", 0},
      {"ideograph above U+FFFF", u"\U00020000a", 1},
  };
  // Punctuation and spaces are left out while the prolonged sound marks count, so the eight
  // characters of the Japanese row give 7. An ideograph above U+FFFF, a surrogate pair, counts
  // once.
  for (const auto& r : rows) EXPECT_EQ(CjkCharacters(r.text), r.want) << r.name;
}

}  // namespace
}  // namespace verbadraft
