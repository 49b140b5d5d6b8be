/*
 * Tests the codec's conversions between drawing bytes and UTF-16. Decodificar and Codificar choose
 * UTF-8 or the drawing's code page by version number. Uni reads \U+XXXX escapes back into code
 * units; Uni2, EscapeUnheld and CodificarHeldAppend escape what an encoding lacks, each by its own
 * rule. Results are compared as UTF-8 strings through U8.
 */
#include "codec/codec.h"

#include <gtest/gtest.h>

#include "codec/utf8.h"

namespace verbadraft {
namespace {

const CodePage& Cp1252() { return *CodePage::ForNumber(1252); }
const CodePage& Cp1251() { return *CodePage::ForNumber(1251); }
const CodePage& Utf8() { return *CodePage::Utf8(); }

std::string U8(std::u16string_view s) { return utf8::Encode(s); }

// The same two bytes read as one character at 1021, but as two code-page characters at 1018 and at
// version 0. A NUL byte stays inside the value both ways and does not end it.
TEST(Decodificar, ChoosesUtf8OnlyAboveVersion1018) {
  struct Row {
    const char* name;
    std::string raw;
    int ver;
    std::u16string want;
  } rows[] = {
      {"utf8 above 1018", "\xC3\xB1", 1021, u"ñ"},
      {"1018 is read in the code page", "\xC3\xB1", 1018, u"Ã±"},
      {"no version is read in the code page", "\xC3\xB1", 0, u"Ã±"},
      {"empty", "", 1021, u""},
      {"ascii", "Main Hall", 1021, u"Main Hall"},
      {"invalid utf8 becomes U+FFFD", "\xE9", 1021, u"\uFFFD"},
      {"a NUL byte stays in a UTF-8 value", std::string("ab\0cd", 5), 1021,
       std::u16string(u"ab\0cd", 5)},
      {"a NUL byte stays in a code-page value", std::string("ab\0cd", 5), 1015,
       std::u16string(u"ab\0cd", 5)},
      {"four-byte utf8", "\xF0\x9F\x98\x80", 1032, u"\U0001F600"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(U8(Decodificar(r.raw, r.ver, Cp1252())), U8(r.want)) << r.name;
  }
  // DecodeUTF8, which takes no version, also turns an invalid byte into U+FFFD and gives an empty
  // string for empty input.
  EXPECT_EQ(DecodeUTF8("\xE9"), u"\uFFFD");
  EXPECT_EQ(DecodeUTF8(""), u"");
}

// Below the UTF-8 versions, the page passed in decides the reading: the same three bytes give
// Cyrillic letters in 1251 and Latin letters in 1252.
TEST(Decodificar, ReadsTheDrawingsCodePage) {
  EXPECT_EQ(Decodificar("\xC6\xE8\xEB", 1015, Cp1251()), u"Жил");
  EXPECT_EQ(Decodificar("\xC6\xE8\xEB", 1015, Cp1252()), u"Æèë");
}

TEST(Uni, TurnsEscapesIntoCodeUnits) {
  struct Row {
    std::u16string in, want;
  } rows[] = {
      {u"Caf\\U+00E9", u"Café"},
      {u"\\U+4E2D\\U+6587", u"中文"},
      {u"\\U+D83D\\U+DE00", u"\U0001F600"},
      {u"\\U+ffff", u"\uFFFF"},
      {u"\\u+00E9", u"\\u+00E9"},
      {u"U+00E9", u"U+00E9"},
      {u"a\\U+0041\\U+0042b", u"aABb"},
      {u"", u""},
      {u"\\U+00E9ABC", u"éABC"},
      {u"ends \\U+00E", u"ends \u000E"},
  };
  for (const auto& r : rows) EXPECT_EQ(U8(Uni(r.in)), U8(r.want)) << U8(r.in);
}

// Non-hex digits, a bare "\U+" and a single digit at the end all throw Error and do not pass
// through as text.
TEST(Uni, FailsOnMalformedEscapes) {
  for (std::u16string bad : {u"\\U+ZZZZ", u"x\\U+0", u"\\U+", u"\\U+00G1"}) {
    EXPECT_THROW(Uni(bad), Error) << U8(bad);
  }
}

// With true as the second argument, escaped line feeds and carriage returns stay escaped, so the
// result keeps to one line. Other escapes, here U+00E9, are still decoded.
TEST(Uni, CanKeepEscapedLineBreaksOnOneLine) {
  EXPECT_EQ(Uni(u"a\\U+000Ab\\U+000D\\U+00E9", true), u"a\\U+000Ab\\U+000Dé");
  EXPECT_EQ(Uni(u"a\\U+000Ab"), u"a\nb");
}

// Which units Uni2 escapes depends on the page. In 1252, U+00FF stays while U+0100 and the euro
// are escaped, and U+0080 is escaped while U+0081 stays. In 1251, Cyrillic is escaped even though
// the page holds it. In UTF-8, every unit below 256 stays. An astral character gives one escape
// per surrogate.
TEST(Uni2, EscapesWhatTheDrawingsEncodingLacks) {
  struct Row {
    const char* name;
    std::u16string in;
    const CodePage& page;
    std::u16string want;
  } rows[] = {
      {"latin text stays", u"Café", Cp1252(), u"Café"},
      {"cjk", u"中", Cp1252(), u"\\U+4E2D"},
      {"U+0100", u"\u0100", Cp1252(), u"\\U+0100"},
      {"U+00FF stays", u"\u00FF", Cp1252(), u"\u00FF"},
      {"euro is escaped", u"€", Cp1252(), u"\\U+20AC"},
      {"astral gives two escapes", u"\U0001F600", Cp1252(), u"\\U+D83D\\U+DE00"},
      {"C1 control 1252 lacks", u"\u0080", Cp1252(), u"\\U+0080"},
      {"C1 control 1252 holds at 0x81", u"\u0081", Cp1252(), u"\u0081"},
      {"é in a Cyrillic drawing", u"é", Cp1251(), u"\\U+00E9"},
      {"Cyrillic is escaped even where the page holds it", u"Ж", Cp1251(), u"\\U+0416"},
      {"utf8 holds every unit below 256", u"é\u0080", Utf8(), u"é\u0080"},
      {"utf8 still escapes 256 and above", u"Ж", Utf8(), u"\\U+0416"},
  };
  for (const auto& r : rows) EXPECT_EQ(U8(Uni2(r.in, r.page)), U8(r.want)) << r.name;
}

// Escaping with either page and then reading back with Uni restores the text exactly, astral
// character included.
TEST(Uni2, UniReadsItsOutputBack) {
  std::u16string text = u"Größe 中文 \U0001F600 ÿ";
  EXPECT_EQ(Uni(Uni2(text, Cp1252())), text);
  EXPECT_EQ(Uni(Uni2(text, Cp1251())), text);
}

TEST(Hex2, IsAlwaysTwoUpperCaseDigits) {
  EXPECT_EQ(Hex2(0), u"00");
  EXPECT_EQ(Hex2(10), u"0A");
  EXPECT_EQ(Hex2(255), u"FF");
}

// Codificar follows Decodificar's version cut. Its "A" gives one byte, while EncodeUTF8 adds a
// trailing NUL. Encoding and then decoding at 1032 gives the text back.
TEST(Codificar, EncodesUtf8OnlyAboveVersion1018) {
  EXPECT_EQ(Codificar(u"ñ", 1021, Cp1252()), "\xC3\xB1");
  EXPECT_EQ(Codificar(u"ñ", 1018, Cp1252()), "\xF1");
  EXPECT_EQ(Codificar(u"ñ", 0, Cp1252()), "\xF1");
  EXPECT_EQ(Codificar(u"", 1021, Cp1252()), "");
  EXPECT_EQ(Codificar(u"A", 1021, Cp1252()), "A");
  EXPECT_EQ(EncodeUTF8(u"A"), std::string("A\0", 2));
  EXPECT_EQ(Codificar(std::u16string(u"ab\0cd", 5), 1021, Cp1252()), std::string("ab\0cd", 5));
  std::u16string text = u"Größe 中文 \U0001F600";
  EXPECT_EQ(Decodificar(Codificar(text, 1032, Cp1252()), 1032, Cp1252()), text);
}

// Below the UTF-8 versions, a character the page cannot hold throws Error instead of being
// escaped.
TEST(Codificar, FailsOnACharacterTheCodePageCannotHold) {
  EXPECT_THROW(Codificar(u"中", 1015, Cp1252()), Error);
  EXPECT_THROW(Codificar(u"é", 1015, Cp1251()), Error);
  EXPECT_EQ(Codificar(u"Ж", 1015, Cp1251()), "\xC6");
}

// Unlike Uni2, EscapeUnheld leaves Cyrillic as it is in 1251 and CJK as it is under UTF-8.
TEST(EscapeUnheld, EscapesOnlyWhatTheCodePageLacks) {
  EXPECT_EQ(EscapeUnheld(u"宋体", Cp1252()), u"\\U+5B8B\\U+4F53");
  EXPECT_EQ(EscapeUnheld(u"Arial Ж", Cp1251()), u"Arial Ж");
  EXPECT_EQ(EscapeUnheld(u"宋体", Utf8()), u"宋体");
}

TEST(CodificarHeld, WritesWhatTheEncodingHoldsAsItsBytesAndEscapesTheRest) {
  const CodePage& cp936 = *CodePage::ForNumber(936);
  struct Row {
    const char* name;
    std::u16string text;
    int ver;
    const CodePage& page;
    std::string want;
  } rows[] = {
      {"utf8 holds every character", u"Café 中 Ж \U0001F600", 1021, Cp1252(),
       "Caf\xC3\xA9 \xE4\xB8\xAD \xD0\x96 \xF0\x9F\x98\x80"},
      {"utf8 escapes an unpaired surrogate", std::u16string(u"a\xD83D b"), 1021, Cp1252(),
       "a\\U+D83D b"},
      {"1251 writes Cyrillic as bytes, é as an escape", u"Жé", 1015, Cp1251(), "\xC6\\U+00E9"},
      {"1252 writes é, escapes Chinese", u"é中", 1009, Cp1252(), "\xE9\\U+4E2D"},
      {"936 writes Chinese and Cyrillic, escapes Arabic", u"中Жع", 1015, cp936,
       "\xD6\xD0\xA7\xA8\\U+0639"},
      {"a code page escapes both halves of a pair", u"\U0001F600", 1015, Cp1252(),
       "\\U+D83D\\U+DE00"},
      {"a C1 control 1252 lacks", u"\u0080", 1015, Cp1252(), "\\U+0080"},
  };
  for (const auto& r : rows) {
    // out starts as "x" so that each row checks that CodificarHeldAppend appends after existing
    // bytes and does not replace them.
    std::string out = "x";
    CodificarHeldAppend(r.text, r.ver, r.page, out);
    EXPECT_EQ(out, "x" + r.want) << r.name;
  }
}

}  // namespace
}  // namespace verbadraft
