// Text metrics against references measured here with FreeType directly (TrueType and OpenType
// fonts) or counted by hand from a small LibreCAD font written by the test.
#include "layout/text_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "codec/error.h"
#include "layout/lff.h"
#include "support/files.h"

namespace verbadraft::layout {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The advance of a text in text heights, from FreeType's unscaled advances over the capital
// height the font declares (or its "H"'s height).
double FreeTypeWidth(const char* path, int index, std::u32string_view text) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(library, path, index, &face), 0) << path;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double sum = 0;
  for (char32_t c : text) {
    FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    sum += static_cast<double>(face->glyph->advance.x);
  }
  double cap = os2 != nullptr && os2->version >= 2 ? os2->sCapHeight : 0;
  if (cap <= 0) {  // a font that declares none: the height of its "H"
    FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE);
    cap = static_cast<double>(face->glyph->metrics.height);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return sum / cap;
}

// A LibreCAD font of four glyphs under an SHX font's name: "A" 6 units wide, "B" reaching 7
// units through an arc (bulge 1: a half circle of radius 1 right of the segment 6,0 to 6,2),
// "C" made of "A", "{" 4 wide. Letter spacing 3, word spacing 6.75, capitals 9 high.
class TextMetrics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A folder of this process's own: ctest runs the tests of this suite side by side, and one
    // rewriting the font while another reads it made the other see no glyphs.
    static const verbadraft::testing::TempDir dir;
    folder_ = dir.str();
    std::ofstream(folder_ / "simplex.lff") << "# Format: LibreCAD Font 1\n"
                                              "# LetterSpacing: 3\n# WordSpacing: 6.75\n\n"
                                              "[0041] A\n0,0;3,9;6,0\n\n"
                                              "[#0042] B\n0,0;6,0;6,2,A1\n\n"
                                              "[0043] C\nC0041\n\n"
                                              "[007B] {\n0,0;4,9\n\n";
  }
  static std::filesystem::path folder_;
  FontCatalog fonts_{{folder_.string()}};
};
std::filesystem::path TextMetrics::folder_;

TEST_F(TextMetrics, PlainTextWidths) {
  const double dejavu_ab = FreeTypeWidth(kDejaVu, 0, U"Ab");
  const double noto_cjk = FreeTypeWidth(kNotoCjk, 2, U"中文");
  struct Case {
    const char* name;
    Font& font;
    Font::Kind kind;
    double height, width_factor;
    std::u16string text;
    double expected;
  } cases[] = {
      {"TrueType by file name", fonts_.StyleFont("DejaVuSans.ttf"), Font::Kind::kOutline, 2.5, 1,
       u"Ab", 2.5 * dejavu_ab},
      {"width factor narrows", fonts_.StyleFont("dejavusans.TTF"), Font::Kind::kOutline, 1, 0.8,
       u"Ab", 0.8 * dejavu_ab},
      {"TrueType by family", fonts_.Family("DejaVu Sans"), Font::Kind::kOutline, 1, 1, u"Ab",
       dejavu_ab},
      {"CJK in a collection's first face", fonts_.StyleFont("NotoSansCJK-Regular.ttc"),
       Font::Kind::kOutline, 1, 1, u"中文", FreeTypeWidth(kNotoCjk, 0, U"中文")},
      {"CJK family of another face", fonts_.Family("Noto Sans CJK SC"), Font::Kind::kOutline, 1, 1,
       u"中文", noto_cjk},
      {"SHX by its LibreCAD namesake", fonts_.StyleFont("SIMPLEX.SHX"), Font::Kind::kStroke, 9, 1,
       u"AB C", (6 + 3) + (7 + 3) + 6.75 + (6 + 3)},
      {"SHX named without extension", fonts_.StyleFont("simplex"), Font::Kind::kStroke, 9, 0.5,
       u"A", 0.5 * (6 + 3)},
      {"SHX without namesake: stand-in", fonts_.StyleFont("romans.shx"), Font::Kind::kStandIn, 1, 1,
       u"Ab", dejavu_ab},
      {"font not on this machine: stand-in", fonts_.StyleFont("nosuchfont.ttf"),
       Font::Kind::kStandIn, 1, 1, u"Ab", dejavu_ab},
      {"unknown family: stand-in", fonts_.Family("No Such Family"), Font::Kind::kStandIn, 1, 1,
       u"Ab", dejavu_ab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.font.kind(), c.kind) << c.font.Describe();
    TextLook look{&c.font, c.height, c.width_factor};
    EXPECT_NEAR(AdvanceWidth(look, c.text), c.expected, 1e-6);
  }
  EXPECT_EQ(fonts_.StyleFont("romans.shx").Describe(),
            "romans.shx (not on this machine, measured as DejaVuSans.ttf)");
  // The catalog keeps each font once.
  EXPECT_EQ(&fonts_.StyleFont("DejaVuSans.ttf"), &fonts_.StyleFont("DejaVuSans.ttf"));
}

TEST_F(TextMetrics, SingleLineCodes) {
  Font& shx = fonts_.StyleFont("simplex.shx");
  TextLook look{&shx, 9, 1};
  // %%u draws nothing; %%065 is "A"; "\U+0042" is "B".
  EXPECT_NEAR(SingleLineWidth(look, u"%%uA%%u%%065\\U+0042"), 9 + 9 + 10, 1e-9);
  EXPECT_EQ(MissingInSingleLine(shx, u"A%%d中Ж中"), U"\u00B0中Ж");
}

TEST_F(TextMetrics, MissingCharacters) {
  struct Case {
    const char* name;
    Font& font;
    std::u16string text;
    std::u32string missing;
  } cases[] = {
      {"SHX without big font lacks CJK and what its namesake lacks",
       fonts_.StyleFont("simplex.shx"), u"AЖ中A", U"Ж中"},
      {"SHX with a big font has CJK", fonts_.StyleFont("simplex.shx", "bigfont.shx"), u"A中", U""},
      {"a Latin TrueType font lacks CJK", fonts_.StyleFont("DejaVuSans.ttf"), u"Aé中", U"中"},
      {"a CJK font has it", fonts_.StyleFont("NotoSansCJK-Regular.ttc"), u"A中", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MissingCharacters(c.font, c.text), c.missing);
  }
}

TEST_F(TextMetrics, ParagraphCodes) {
  Font& shx = fonts_.StyleFont("simplex.shx");
  const double dejavu_a = FreeTypeWidth(kDejaVu, 0, U"A");
  struct Case {
    const char* name;
    std::u16string value;
    double wrap;
    std::vector<double> lines;  // in units of a 9-high text: "A" is 9 wide
  } cases[] = {
      {"plain", u"AA", 0, {18}},
      {"\\W in a group narrows only the group", u"{\\W0.5;AA}A", 0, {9 + 9}},
      {"relative \\W and \\H", u"\\W2x;A\\H2x;A", 0, {18 + 36}},
      {"absolute \\H", u"\\H18;A", 0, {18}},
      {"tracking", u"\\T2;AA", 0, {36}},
      {"lines, trailing spaces not counted", u"AA \\PA", 0, {18, 9}},
      {"stacked fraction: the wider part at 0.7", u"\\SAA/A;", 0, {0.7 * 18}},
      {"escaped braces are drawn", u"\\{", 0, {4 + 3}},
      {"font change", u"A\\fDejaVu Sans|b0|i0;A", 0, {9 + 9 * dejavu_a}},
      {"wraps at the last space", u"AA AA AA", 50, {18 + 6.75 + 18, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParagraphMeasure m = MeasureParagraph(fonts_, {&shx, 9, 1}, c.value, c.wrap);
    ASSERT_EQ(m.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_NEAR(m.lines[i], c.lines[i], 1e-6);
  }
  // CJK wraps between any two characters.
  const double cjk = 9 * FreeTypeWidth(kNotoCjk, 2, U"中");
  const ParagraphMeasure wrapped =
      MeasureParagraph(fonts_, {&shx, 9, 1}, u"\\fNoto Sans CJK SC;中中中", 2.5 * cjk);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_NEAR(wrapped.lines[0], 2 * cjk, 1e-6);
  const ParagraphMeasure missing = MeasureParagraph(fonts_, {&shx, 9, 1}, u"中{\\fDejaVu Sans;中}");
  ASSERT_EQ(missing.missing.size(), 2u);
  EXPECT_EQ(missing.missing[0].font, "simplex.shx (measured as simplex.lff)");
  EXPECT_EQ(missing.missing[1].characters, U"中");
}

// A character the text's font lacks is measured in the font that draws it in its place: for
// an SHX font LibreCAD's "unicode" font, then a face that has it; for a TrueType font the face
// fontconfig finds for it. The fonts of this machine: LibreCAD's (librecad-data), DejaVu Sans
// as sans-serif, Noto Sans CJK.
TEST(TextMetricsSubstitutes, EveryScriptIsMeasuredInAFontThatHasIt) {
  const std::string lff_folder = "/usr/share/librecad/fonts";
  if (!std::filesystem::exists(lff_folder + "/unicode.lff")) GTEST_SKIP() << "no librecad-data";
  FontCatalog fonts({lff_folder});
  Font& txt = fonts.StyleFont("txt");
  Font& unicode = fonts.StyleFont("unicode.shx", "bigfont.shx");
  const double dejavu = FreeTypeWidth(kDejaVu, 0, U"Plan Λίστα");
  const double cjk = FreeTypeWidth(kNotoCjk, 0, U"备电");
  const LffFont lff = ReadLff(lff_folder + "/unicode.lff");
  const double kanji =
      (lff.right_edge.at(U'中') + lff.right_edge.at(U'文') + 2 * lff.letter_spacing) /
      LffFont::kCapHeight;
  struct Case {
    const char* name;
    Font& font;
    std::u16string text;
    double expected;  // in text heights
    std::vector<std::string> substitutes;
  } cases[] = {
      // standard.lff has no Cyrillic, unicode.lff has it.
      {"Cyrillic in txt",
       txt,
       u"Изм. Листов",
       AdvanceWidth({&unicode, 1, 1}, u"Изм. Листов"),
       {"unicode.lff"}},
      // No LibreCAD font has Greek: the sans-serif face draws it.
      {"Greek in txt", txt, u"Λίστα", FreeTypeWidth(kDejaVu, 0, U"Λίστα"), {"DejaVuSans.ttf"}},
      // Kanji of unicode.lff; simplified Chinese it lacks, from a CJK face.
      {"CJK in txt", txt, u"中文备电", kanji + cjk, {"unicode.lff", "NotoSansCJK-Regular.ttc"}},
      {"a TrueType font lacking CJK",
       fonts.StyleFont("DejaVuSans.ttf"),
       u"Plan Λίστα备电",
       dejavu + cjk,
       {"NotoSansCJK-Regular.ttc"}},
      {"mixed scripts in txt",
       txt,
       u"AИ备",
       AdvanceWidth({&txt, 1, 1}, u"A") + AdvanceWidth({&unicode, 1, 1}, u"И") +
           FreeTypeWidth(kNotoCjk, 0, U"备"),
       {"unicode.lff", "NotoSansCJK-Regular.ttc"}},
      {"a font that has them all",
       unicode,
       u"Изм. 中",
       AdvanceWidth({&unicode, 1, 1}, u"Изм. 中"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(SingleLineWidth({&c.font, 2.5, 1}, c.text), 2.5 * c.expected, 1e-6);
    EXPECT_NEAR(MeasureParagraph(fonts, {&c.font, 2.5, 1}, c.text).width(), 2.5 * c.expected, 1e-6);
    EXPECT_EQ(SubstitutesInSingleLine(c.font, c.text), c.substitutes);
    EXPECT_EQ(MeasureParagraph(fonts, {&c.font, 2.5, 1}, c.text).substitutes, c.substitutes);
  }
  // The substitutes draw what the font lacks; the font still lacks it, and the check says so.
  EXPECT_EQ(MissingCharacters(txt, u"Изм."), U"Изм");
}

TEST(Lff, UnreadableFileNamesIt) {
  try {
    ReadLff("/nonexistent/x.lff");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.file(), "/nonexistent/x.lff");
  }
}

}  // namespace
}  // namespace verbadraft::layout
