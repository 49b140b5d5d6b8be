/*
 * Tests CodePage lookups and conversions. Single-byte pages must turn all 256 bytes into text and
 * back unchanged. ForDwgCodePage maps a page name to a number, with 1252 as the fallback.
 * Double-byte pages must not split a character whose trail byte equals a backslash.
 */
#include "codec/codepage.h"

#include <gtest/gtest.h>

#include "codec/error.h"

namespace verbadraft {
namespace {

TEST(CodePage, EveryByteOfASingleBytePageComesBackAsItself) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Every listed page must be single-byte and decode to exactly 256 code units, and those units
  // must encode back to the same bytes.
  for (int number : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    auto page = CodePage::ForNumber(number);
    ASSERT_TRUE(page) << number;
    ASSERT_TRUE(page->is_single_byte()) << number;
    std::u16string text = page->Decode(all);
    ASSERT_EQ(text.size(), 256u) << number;
    EXPECT_EQ(page->Encode(text), all) << number;
  }
}

// Case and surrounding spaces are ignored. An empty value, DOS437, ANSI_65001 and an unknown
// number all give 1252.
TEST(CodePage, NamedByDwgCodePage) {
  struct Row {
    const char* value;
    int want;
  } rows[] = {
      {"ANSI_1251", 1251}, {"ansi_1253", 1253}, {"  ANSI_932 ", 932}, {"ANSI_936", 936},
      {"ANSI_949", 949},   {"ANSI_950", 950},   {"ANSI_874", 874},    {"ANSI_1252", 1252},
      {"DOS437", 1252},    {"", 1252},          {"ANSI_65001", 1252}, {"ANSI_9999", 1252},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CodePage::ForDwgCodePage(r.value)->number(), r.want) << r.value;
}

TEST(CodePage, DoubleBytePagesReadTrailBytesThatLookLikeBackslashes) {
  auto sjis = CodePage::ForNumber(932);
  // "ソ" in Shift-JIS is 83 5C: its trail byte is a backslash.
  EXPECT_EQ(sjis->Decode("\x83\x5C"), u"ソ");
  EXPECT_EQ(sjis->Encode(u"ソ表"), "\x83\x5C\x95\x5C");
  // Encoding a string Shift-JIS cannot fully hold throws Error; it is not escaped.
  EXPECT_THROW(sjis->Encode(u"Ж\u0E01"), Error);
  EXPECT_TRUE(sjis->HoldsLatin1(u'A'));
  auto gbk = CodePage::ForNumber(936);
  EXPECT_EQ(gbk->Decode(gbk->Encode(u"宋体")), u"宋体");
}

}  // namespace
}  // namespace verbadraft
