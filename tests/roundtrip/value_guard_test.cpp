#include "roundtrip/value_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/objects.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::Objects;
using testing::ReadBytes;
using testing::ReadUtf16;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::WriteUtf16;
using testing::operator+;

std::vector<std::string> MText(const std::string& value) {
  return {"  0", "MTEXT", "100", "AcDbEntity", "  8", "0", "100", "AcDbMText", "  1", value};
}

TEST(ValueGuard, LineBreaksTabsAndControls) {
  const auto P = ValueKind::kParagraph, L = ValueKind::kOneLine;
  struct Row {
    const char* name;
    std::u16string text;
    ValueKind kind;
    std::u16string want;  // empty: refused
    std::string refused = "";
  } rows[] = {
      {"CR LF is one break", u"a\r\nb", P, u"a\\Pb"},
      {"lone CR", u"a\rb", P, u"a\\Pb"},
      {"LF", u"a\nb", P, u"a\\Pb"},
      {"LF CR are two", u"a\n\rb", P, u"a\\P\\Pb"},
      {"next line", u"a\u0085b", P, u"a\\Pb"},
      {"line and paragraph separators", u"a\u2028b\u2029c", P, u"a\\Pb\\Pc"},
      {"a break in a one-line value", u"a\r\nb\nc\u2028d", L, u"a b c d"},
      {"a tab in a paragraph text", u"a\tb", P, u"a^Ib"},
      {"a tab in a one-line value", u"a\tb", L, u"a\tb"},
      {"NUL", std::u16string(u"a\0b", 3), L, u"", "U+0000"},
      {"other C0 controls", u"a\x1F", P, u"", "U+001F"},
      {"escape character", u"\x1B[0m", L, u"", "U+001B"},
      {"DEL and escapes pass", u"\x7F\\U+000A", L, u"\x7F\\U+000A"},
      // An escape without its digits would make the drawing unreadable: its backslash is
      // written as an escape of its own, and the text reads as typed.
      {"a broken escape", u"x\\U+0`0A", L, u"x\\U+005CU+0`0A"},
      {"an escape cut at the end", u"x\\U+", P, u"x\\U+005CU+"},
  };
  for (const Row& r : rows) {
    if (r.refused.empty()) {
      EXPECT_EQ(Guarded(r.text, r.kind), r.want) << r.name;
    } else {
      try {
        Guarded(r.text, r.kind);
        ADD_FAILURE() << r.name << ": not refused";
      } catch (const Error& e) {
        EXPECT_NE(e.cause().find(r.refused), std::string::npos) << r.name << ": " << e.cause();
      }
    }
  }
}

// A drawing's own text with characters the guard would change comes to the translator as the
// drawing reads it, and an untouched pair rebuilds to a drawing that extracts the same.
TEST(ValueGuard, ADrawingsOwnControlCharactersSurviveTheRoundTrip) {
  struct Row {
    const char* name;
    std::vector<std::string> object;
    std::string shown;  // the trans1 text line, UTF-8
  } rows[] = {
      {"tab in a paragraph text", MText("a\tb"), "a^Ib"},
      {"tab in a single-line text", Text("a\tb"), "a\tb"},
      {"escaped control character", MText("x\\U+0001y"), "x\\U+0001y"},
      {"raw control character", Text("x\x02y"), "x\\U+0002y"},
      // Kept where it stands, in the drawing's first bytes as further down (found by the round-trip
      // fuzz target: a rebuild with shorter chunks brought a NUL of a name into the first 4 KB).
      {"NUL near the drawing's start", Text(std::string("a\0b", 3)), "a\\U+0000b"},
      {"lone CR inside a value", MText("p\rq"), "p\\U+000Dq"},
      {"line separator", MText("p\xE2\x80\xA8q"), "p\\U+2028q"},
      {"escaped backslash before a broken escape", Text("\\U+005CU+0`0A"), "\\U+0`0A"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    WriteBytes(dir / "floor.dxf", Drawing("AC1021", r.object));
    RecordingHost host;
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"floor.dxf"}}).ok());
    const std::string trans1 = ReadUtf16(dir / "floor-trans1.txt");
    EXPECT_EQ(trans1, "##000001##\r\n" + r.shown + "\r\n");
    ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}}).ok()) << host.log;
    std::filesystem::rename(dir / "floor-trans.dxf", dir / "again.dxf");
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"again.dxf"}}).ok());
    EXPECT_EQ(ReadUtf16(dir / "again-trans1.txt"), trans1);
  }
}

// Crafted translations in a text pair: each is refused with its cause, the file and the line,
// and nothing is written; or the drawing holds exactly the objects it held before.
TEST(ValueGuard, CraftedTextTranslations) {
  const std::string drawing =
      Drawing("AC1021", Text("Hall") + MText("{\\fArial|b1;Notes}") + Text("Door"));
  const std::string injection = "\r  0\rLINE\r  8\rEVIL";
  struct Row {
    const char* name;
    std::string hall, notes;   // the translations of the two first texts, UTF-8
    std::string in_dxf;        // written: a piece of the drawing
    std::string refused = "";  // refused: a piece of the message
    std::string font = "", style_font = "";
  } rows[] = {
      {"CR-separated groups in a single-line text", "Halle" + injection, "Hinweise",
       "Halle   0 LINE   8 EVIL\r\n"},
      {"CR-separated groups in a paragraph text", "Halle", "Hinweise" + injection,
       "Hinweise\\P  0\\PLINE\\P  8\\PEVIL}"},
      {"next line and separators",
       "A\xC2\x85"
       "B\xE2\x80\xA8"
       "C",
       "A\xE2\x80\xA9"
       "B",
       "A B C\r\n"},
      {"tabs", "A\tB", "A\tB", "{\\fArial|b1;A^IB}"},
      {"a broken escape", "Halle \\U+0`0A", "Hinweise", "Halle \\U+005CU+0`0A\r\n"},
      {"NUL", std::string("Hal\0le", 6), "Hinweise", "",
       "##000001## holds the control character U+0000"},
      {"a control character on the second text's line", "Halle", "Hin\x01weise", "",
       "##000002## holds the control character U+0001, which no value of a drawing may hold"},
      {"a line break in the font name", "Halle", "Hinweise", "{\\fSim Sun|b1;Hinweise}", "",
       "Sim\rSun"},
      {"a control character in the font name", "Halle", "Hinweise", "",
       "The font name holds the control character U+0007", "Sim\aSun"},
      {"a control character in the style font name", "Halle", "Hinweise", "",
       "The style font name holds the control character U+0008", "", "a\b.ttf"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    WriteBytes(dir / "floor.dxf", drawing);
    RecordingHost host;
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"floor.dxf"}}).ok());
    WriteUtf16(dir / "floor-trans1.txt", "##000001##\r\n" + r.hall + "\r\n##000002##\r\n" +
                                             r.notes + "\r\n##000003##\r\nT\xC3\xBCr\r\n");
    RecordingHost rebuild;
    rebuild.flags[Flag::kReplaceFont] = !r.font.empty();
    rebuild.font = r.font;
    rebuild.flags[Flag::kReplaceStyleFont] = !r.style_font.empty();
    rebuild.style_font = r.style_font;
    const RunResult result = ReconstructDxf(rebuild, {dir.str(), {"floor-trans1.txt"}});
    if (!r.refused.empty()) {
      EXPECT_TRUE(result.failed);
      ASSERT_FALSE(rebuild.boxes.empty());
      EXPECT_NE(rebuild.boxes.back().text.find(r.refused), std::string::npos)
          << rebuild.boxes.back().text;
      // A translation is named by its file and its text line.
      const char* line = r.notes == "Hinweise" ? "trans1.txt, line 2)" : "trans1.txt, line 4)";
      if (r.font.empty() && r.style_font.empty()) {
        EXPECT_NE(rebuild.boxes.back().text.find(line), std::string::npos);
      }
      EXPECT_FALSE(std::filesystem::exists(dir / "floor-trans.dxf"));
      continue;
    }
    ASSERT_TRUE(result.ok()) << rebuild.log;
    const std::string out = ReadBytes(dir / "floor-trans.dxf");
    EXPECT_EQ(Objects(out), Objects(drawing));
    EXPECT_NE(out.find(r.in_dxf), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace verbadraft
