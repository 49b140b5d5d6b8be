#include "roundtrip/segmentation.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/utf8.h"

namespace verbadraft {
namespace {

// The template with "[...]" in the place of each segment, as a trans2 line shows tokens.
std::string Segmented(std::u16string_view value) {
  std::u16string out;
  SegmentValue(
      value, [&](std::u16string_view f) { out += f; },
      [&](std::u16string_view s) {
        out += u"[";
        out += s;
        out += u"]";
      });
  return utf8::Encode(out);
}

TEST(SegmentValue, CutsFormattingCodesFromText) {
  struct Row {
    std::u16string value;
    std::string want;
  } rows[] = {
      {u"Main Hall", "[Main Hall]"},
      {u"{\\fArial|b1|i0|c0|p34;General notes}\\PAll dimensions in mm.",
       "{\\fArial|b1|i0|c0|p34;[General notes]}\\P[All dimensions in mm.]"},
      {u"A|B", "[A]|B"},
      {u"{\\C1;}", "{\\C1;}"},
      {u"Caf\\U+00E9 ok", "[Caf\\U+00E9 ok]"},
      {u"x\\u+00E9", "[x\\u+00E9]"},
      {u"a}b", "[a]}[b]"},
      {u"{Hello}", "{[Hello]}"},
      {u"{\\H2x;Big}", "{\\H2x;[Big]}"},
      {u"one\\Ptwo", "[one]\\P[two]"},
      {u"a\\b;c", "[a]\\b;[c]"},
      {u"tail\\", "[tail]\\"},
      {u"\\U+", "[\\U+]"},
      {u"{", "{"},
      {u"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Segmented(r.value), r.want) << utf8::Encode(r.value);
}

}  // namespace
}  // namespace verbadraft
