#include "roundtrip/segmentation.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/utf8.h"

namespace verbadraft {
namespace {

// The template with "[...]" in the place of each segment, as a trans2 line shows tokens.
std::string Segmented(std::u16string_view value, ValueKind kind = ValueKind::kParagraph) {
  std::u16string out;
  SegmentValue(
      value, kind, [&](std::u16string_view f) { out += f; },
      [&](std::u16string_view s) {
        out += u"[";
        out += s;
        out += u"]";
      });
  return utf8::Encode(out);
}

TEST(SegmentValue, CutsFormattingCodesFromText) {
  constexpr ValueKind kOneLine = ValueKind::kOneLine;
  struct Row {
    std::u16string value;
    std::string want;
    ValueKind kind = ValueKind::kParagraph;
  } rows[] = {
      {u"Main Hall", "[Main Hall]"},
      {u"{\\fArial|b1|i0|c0|p34;General notes}\\PAll dimensions in mm.",
       "{\\fArial|b1|i0|c0|p34;[General notes]}\\P[All dimensions in mm.]"},
      // A bar is a code character only inside a font code.
      {u"A|B 50%", "[A|B 50%]"},
      {u"Left|right side", "[Left|right side]"},
      {u"{\\fArial|b0|i1;a|b}|c", "{\\fArial|b0|i1;[a|b]}[|c]"},
      {u"|\\Fromans|c0;x", "[|]\\Fromans|c0;[x]"},
      // A single-line value knows no formatting codes: only its "%%" codes and "\U+" escapes
      // mean something, and they stay in its one segment.
      {u"See C:\\data\\plan.dwg here", "[See C:\\data\\plan.dwg here]", kOneLine},
      {u"Use {braces} please", "[Use {braces} please]", kOneLine},
      {u"A|B 50%%d \\U+00E9", "[A|B 50%%d \\U+00E9]", kOneLine},
      {u"{\\fArial|b1;x}\\Py", "[{\\fArial|b1;x}\\Py]", kOneLine},
      {u"", "", kOneLine},
      {u"{\\C1;}", "{\\C1;}"},
      {u"Caf\\U+00E9 ok", "[Caf\\U+00E9 ok]"},
      {u"x\\u+00E9", "[x\\u+00E9]"},
      {u"a}b", "[a]}[b]"},
      {u"{Hello}", "{[Hello]}"},
      {u"{\\H2x;Big}", "{\\H2x;[Big]}"},
      {u"One\\PTwo", "[One]\\P[Two]"},
      {u"a\\b;c", "[a]\\b;[c]"},
      {u"tail\\", "[tail]\\"},
      {u"\\U+", "[\\U+]"},
      // An escaped character right after a brace is text, not the start of a code: the text
      // would otherwise vanish into the format, and a rebuilt control character (written back
      // as its escape) would take the text after it with it.
      {u"{\\U+0414\\U+0430}", "{[\\U+0414\\U+0430]}"},
      {u"{\\U+001CH2.5;x}", "{[\\U+001CH2.5;x]}"},
      {u"{", "{"},
      {u"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Segmented(r.value, r.kind), r.want) << utf8::Encode(r.value);
}

// A code without an argument ends with its letter, so the text after it is still offered; the
// escapes of a backslash and of the braces stay with the codes.
TEST(SegmentValue, CodesWithoutArgumentEndWithTheirLetter) {
  struct Row {
    const char* name;
    std::u16string value;
    std::string want;
  } rows[] = {
      {"non-breaking spaces", u"OPEN\\~SOURCE\\~RELEASE", "[OPEN]\\~[SOURCE]\\~[RELEASE]"},
      {"after a period", u"Перв.\\~примен.", "[Перв.]\\~[примен.]"},
      {"underline in a brace group", u"{\\Lcheck}", "{\\L[check]}"},
      {"on and off inside a text", u"a \\Lb\\l c", "[a ]\\L[b]\\l[ c]"},
      {"overline and strike-through", u"\\Oup\\o \\Kout\\k", "\\O[up]\\o[ ]\\K[out]\\k"},
      {"column break and dimension line break", u"one\\Ntwo\\Xthree", "[one]\\N[two]\\X[three]"},
      {"at the end of the value", u"end\\~", "[end]\\~"},
      {"next to a paragraph break", u"\\L\\PUnder\\P\\l", "\\L\\P[Under]\\P\\l"},
      {"after a code with an argument", u"{\\fArial|b1;\\Lx}", "{\\fArial|b1;\\L[x]}"},
      {"escaped backslash", u"Back\\\\slash here", "[Back]\\\\[slash here]"},
      {"escaped backslash before P", u"a\\\\Pb", "[a]\\\\[Pb]"},
      {"escaped backslash before U+", u"a\\\\U+0041", "[a]\\\\[U+0041]"},
      {"escaped braces", u"\\{x\\}", "\\{[x]\\}"},
      {"escaped brace before a code", u"\\{\\Lx", "\\{\\L[x]"},
      // Codes that take an argument keep it to their terminator, whatever backslashes it holds.
      {"stack keeps its argument", u"\\S1\\~2;mm", "\\S1\\~2;[mm]"},
      {"lower-case letters take an argument", u"a\\nb;c\\xd;e", "[a]\\nb;[c]\\xd;[e]"},
      {"height code unchanged", u"\\H2x;\\Lx", "\\H2x;\\L[x]"},
  };
  for (const auto& r : rows) EXPECT_EQ(Segmented(r.value), r.want) << r.name;
}

// A paragraph break inside a sentence stays in the sentence's segment, with the non-breaking
// spaces around it; a break between sentences, or with other codes around it, cuts.
TEST(SegmentValue, BreaksInsideASentenceStayInItsSegment) {
  struct Row {
    const char* name;
    std::u16string value;
    std::string want;
  } rows[] = {
      {"a sentence wrapped by the drafter", u"Dimensions not shown\\Pare to scale.",
       "[Dimensions not shown\\Pare to scale.]"},
      {"escaped Cyrillic, non-breaking spaces after the break",
       u"\\U+0440\\U+0430\\P\\~\\~\\U+043E\\U+0442", "[\\U+0440\\U+0430\\P\\~\\~\\U+043E\\U+0442]"},
      {"spaces around the break, a comma before it", u"one, \\P  two", "[one, \\P  two]"},
      {"three lines of one sentence", u"a long\\Psentence that\\Pgoes on",
       "[a long\\Psentence that\\Pgoes on]"},
      {"after a full stop", u"End.\\Pnext", "[End.]\\P[next]"},
      {"after a colon, with spaces", u"Notes: \\Pa", "[Notes: ]\\P[a]"},
      {"after a question mark", u"Why?\\Pbecause", "[Why?]\\P[because]"},
      {"after a closing bracket", u"(see A)\\Pnext", "[(see A)]\\P[next]"},
      {"after an escaped closing bracket", u"(see A\\U+0029\\Pnext", "[(see A\\U+0029]\\P[next]"},
      {"before a capital", u"the\\PNext", "[the]\\P[Next]"},
      {"before a digit", u"items\\P2 more", "[items]\\P[2 more]"},
      {"a blank line between", u"the\\P\\Pnext", "[the]\\P\\P[next]"},
      {"another code beside the break", u"{\\C1;the}\\Pnext", "{\\C1;[the]}\\P[next]"},
  };
  for (const auto& r : rows) EXPECT_EQ(Segmented(r.value), r.want) << r.name;
}

}  // namespace
}  // namespace verbadraft
