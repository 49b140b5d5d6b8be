#include "count/words.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::RecordingHost;

std::int64_t Count(std::u16string_view text, bool ignore_numbers,
                   const AnsiRepertoire& ansi = AnsiRepertoire::System()) {
  RecordingHost host;
  host.flags[Flag::kNumbers] = ignore_numbers;
  return Palabras(text, host, ansi);
}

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
      {"lone hyphen is a word", u"a - b", 3, 3},
      {"number after a word", u"Room 101", 1, 2},
      {"number before a word", u"101 Room", 1, 2},
      {"bare number", u"1999", 0, 1},
      {"letter and digit", u"A4", 0, 1},
      {"decimal point separates", u"3.5", 0, 2},
      {"question mark counts", u"What?", 2, 2},
      {"question marks alone", u"??", 2, 2},
      {"accented letter of the code page", u"café", 1, 1},
      {"characters the code page lacks", u"中文", 2, 2},
      {"lacking character between words", u"ab中cd", 3, 3},
      {"no look-alike for a-macron", u"ā", 1, 1},
      {"replacement character", u"caf\uFFFD", 2, 2},
      {"character above U+FFFF counts once", u"ab\U0001F600cd", 3, 3},
      // Lowercased first: KELVIN SIGN becomes k, capital sharp s becomes ß of the code page.
      {"kelvin sign joins its number", u"12\u212A", 0, 1},
      {"capital sharp s", u"STRA\u1E9EE", 2, 2},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Count(r.text, true), r.ignoring_numbers) << r.name;
    EXPECT_EQ(Count(r.text, false), r.counting_numbers) << r.name;
  }
  EXPECT_EQ(Count(std::u16string(1, u'\xD800'), true), 1) << "unpaired surrogate";
}

TEST(Palabras, QuestionMarkRuleFollowsTheCodePage) {
  const AnsiRepertoire cyrillic(*CodePage::ForNumber(1251));
  EXPECT_EQ(Count(u"дом", true, cyrillic), 0);
  EXPECT_EQ(Count(u"дом", true), 3);
  EXPECT_EQ(Count(u"café", true, cyrillic), 2);  // é is not in Windows-1251
}

TEST(Palabras, CountHasNo16BitLimit) {
  std::u16string text;
  for (int i = 0; i < 40000; ++i) text += u"w ";
  EXPECT_EQ(Count(text, true), 40000);
}

}  // namespace
}  // namespace verbadraft
