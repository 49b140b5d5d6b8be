#include "xliff/xliff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codec/utf8.h"
#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/reader.h"
#include "xliff/units.h"

namespace verbadraft::xliff {
namespace {

using verbadraft::testing::Drawing;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::ReadUtf16;
using verbadraft::testing::TempDir;
using verbadraft::testing::Text;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::operator+;

// A unit as a compact line: text as it is, each inline element in brackets with its name, id
// and code text, "[bpt1 {\C1;]".
std::string Render(const std::vector<Inline>& unit) {
  static const char* kNames[] = {"", "bpt", "ept", "it-open", "it-close", "ph", "other"};
  std::string s;
  for (const Inline& e : unit) {
    if (e.kind == Inline::kText) {
      s += utf8::Encode(e.text);
    } else {
      s += std::string("[") + kNames[e.kind] + std::to_string(e.id) + " " + utf8::Encode(e.text) +
           "]";
    }
  }
  return s;
}

TEST(UnitBuilding, CodesBecomeInlineElements) {
  struct Row {
    const char* name;
    std::u16string template_line;
    std::vector<SegmentText> segments;
    std::string unit;
  };
  const std::vector<Row> rows = {
      {"plain text", u"##000001##", {{1, u"Main Hall"}}, "Main Hall"},
      {"a font code before the first text stays out; its brace closes inside",
       u"{\\fArial|b1|i0|c0|p34;##000001##}\\P##000002##",
       {{1, u"General notes"}, {2, u"All dimensions in mm."}},
       "General notes[it-close1 }][ph2 \\P]All dimensions in mm."},
      {"nested brace groups",
       u"##000001##{\\C1;{\\H2;##000002##}##000003##}",
       {{1, u"A"}, {2, u"B"}, {3, u"C"}},
       "A[bpt1 {\\C1;][bpt2 {\\H2;]B[ept2 }]C[ept1 }]"},
      {"adjacent codes, escapes of a backslash and a brace among them",
       u"##000005##\\P\\~\\L\\\\\\{\\H2.5x;##000006##",
       {{5, u"A"}, {6, u"B"}},
       "A[ph1 \\P][ph2 \\~][ph3 \\L][ph4 \\\\][ph5 \\{][ph6 \\H2.5x;]B"},
      {"a bare brace group",
       u"##000001##{##000002##}",
       {{1, u"A"}, {2, u"B"}},
       "A[bpt1 {]B[ept1 }]"},
      {"a value that ends in a code", u"##000001##\\P", {{1, u"A"}}, "A[ph1 \\P]"},
      {"a value that ends inside an open group",
       u"##000001##{\\C1;",
       {{1, u"A"}},
       "A[it-open1 {\\C1;]"},
      {"a dimension's measurement",
       u"##000001##<>\\P##000002##",
       {{1, u"Typ. "}, {2, u"x"}},
       "Typ. [ph1 <>][ph2 \\P]x"},
      {"a stray pipe runs to the end", u"##000001##|B", {{1, u"A"}}, "A[ph1 |B]"},
      {"an escape in the text stays text", u"##000001##", {{1, u"20\\u+00B0C"}}, "20\\u+00B0C"},
      {"characters XML cannot hold",
       u"##000001##",
       {{1,
         u"A\x01"
         u"B\rC\xD800"
         u"D\tE"}},
       "A[ph1 \\U+0001]B[ph2 \\U+000D]C[ph3 \\U+D800]D\tE"},
      {"a value that is all code", u"{\\C1;}", {}, ""},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Render(BuildUnit(r.template_line, r.segments)), r.unit) << r.name;
}

TEST(UnitBuilding, LettersDecideWhatIsTranslated) {
  EXPECT_FALSE(
      HasLetter(BuildUnit(u"##000001##\\P##000002##", {{1, u"12.5"}, {2, u"\u00B1 3 %"}})));
  EXPECT_TRUE(HasLetter(BuildUnit(u"##000001##", {{1, u"3 \u0448\u0442."}})));
  EXPECT_TRUE(HasLetter(BuildUnit(u"##000001##", {{1, u"\U00020000"}})));  // a CJK ideograph
}

TEST(UnitBuilding, CodeTextCarriesUnfitCharactersBothWays) {
  EXPECT_EQ(CodeToXml(u"\\fA\x02;"), u"\\fA\\U+0002;");
  EXPECT_EQ(CodeFromXml(u"\\fA\\U+0002;"), u"\\fA\x02;");
  EXPECT_EQ(CodeFromXml(u"\\fA\\U+00E9;"), u"\\fA\\U+00E9;");  // a drawing's own escape stays
  EXPECT_EQ(CarriedCharacter(u"\\U+0001"), u'\x01');
  EXPECT_EQ(CarriedCharacter(u"\\U+0041"), 0);
  EXPECT_EQ(CarriedCharacter(u"\\P"), 0);
}

class XliffHost : public verbadraft::testing::RecordingHost {
 public:
  XliffHost() { flags[Flag::kXliff] = true; }
  const XliffFormat* Xliff() override { return &Format(); }
  std::string TargetLanguage() override { return "de-DE"; }
};

// A drawing of a paragraph text with codes, an attribute in a block and a number.
std::string Fixture() {
  std::vector<std::string> mtext = {
      "  0",       "MTEXT", "  5",
      "2A",        "100",   "AcDbEntity",
      "  8",       "Notes", "100",
      "AcDbMText", " 10",   "5.0",
      " 20",       "6.0",   " 30",
      "0.0",       "  1",   "{\\fArial|b1;Item 0: }{\\C1;check}\\P\\U+00D8 20 mm"};
  std::vector<std::string> attrib = {
      "  0", "INSERT", "  2", "TITLE", "  0", "ATTRIB",   "  8", "Frame",         "100", "AcDbText",
      " 10", "1.0",    " 20", "2.0",   "  1", "Drawn by", "100", "AcDbAttribute", "  2", "DRAWN"};
  return Drawing("AC1015", mtext + attrib + Text("12.5") + Text("{\\C1;}"));
}

struct Files {
  TempDir dir;
  std::string drawing, xlf, trans2, dxf;
  Files()
      : drawing(dir / "plan.dxf"),
        xlf(dir / "plan-trans1.xlf"),
        trans2(dir / "plan-trans2.txt"),
        dxf(dir / "plan-trans.dxf") {}
};

std::vector<UnitContent> ReadAll(const std::string& path) {
  Reader reader(path);
  std::vector<UnitContent> units;
  UnitContent u;
  while (reader.NextContent(u)) units.push_back(u);
  return units;
}

TEST(XliffExtraction, OneUnitPerValueWithItsContextBesideTheSameTrans2) {
  Files f;
  WriteBytes(f.drawing, Fixture());
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_NE(host.log.find("plan-trans1.xlf - Use this file to translate with your CAT"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.dir / "plan-trans1.txt"));

  const std::string xml = ReadBytes(f.xlf);
  EXPECT_NE(xml.find("<file original=\"plan.dxf\" source-language=\"en-US\" "
                     "target-language=\"de-DE\" datatype=\"x-dxf\""),
            std::string::npos);
  EXPECT_NE(xml.find("Drawing version AC1015, code page"), std::string::npos);
  EXPECT_NE(xml.find("<trans-unit id=\"1\" resname=\"2A\" xml:space=\"preserve\">"),
            std::string::npos);
  EXPECT_NE(xml.find("<note>Paragraph text; layer Notes; model space; at 5.0, 6.0, 0.0</note>"),
            std::string::npos);
  EXPECT_NE(xml.find("<note>Attribute DRAWN of block TITLE; layer Frame; model space"),
            std::string::npos);
  EXPECT_NE(xml.find("<trans-unit id=\"5\" translate=\"no\" xml:space=\"preserve\">"),
            std::string::npos);

  auto units = ReadAll(f.xlf);
  ASSERT_EQ(units.size(), 3u);  // the value that is all code has none
  EXPECT_EQ(Render(units[0].source),
            "Item 0: [it-close1 }][bpt2 {\\C1;]check[ept2 }][ph3 \\P]\u00D8 20 mm");
  EXPECT_EQ(units[0].target, units[0].source);
  EXPECT_EQ(Render(units[1].source), "Drawn by");
  EXPECT_EQ(units[2].id, 5u);

  // The trans2 file is the text pair's, byte for byte.
  const std::string trans2 = ReadBytes(f.trans2);
  host.flags[Flag::kXliff] = false;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_EQ(ReadBytes(f.trans2), trans2);
}

// The objects of the annotation choice are named as the translator knows them, and a
// dimension's measurement stays a code the translator moves but never translates.
TEST(XliffExtraction, AnnotationObjectsAreNamedAndKeepTheMeasurement) {
  const std::vector<std::string> dim = {"  0", "DIMENSION",           "100", "AcDbEntity",
                                        "100", "AcDbDimension",       "  1", "Typ. <> places",
                                        "100", "AcDbAlignedDimension"};
  const std::vector<std::string> mleader = {
      "  0",           "MULTILEADER", "100", "AcDbEntity", "100",         "AcDbMLeader", "300",
      "CONTEXT_DATA{", "290",         "1",   "304",        "Leader note", "301",         "}"};
  Files f;
  WriteBytes(f.drawing, Drawing("AC1021", dim + mleader));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  const std::string xml = ReadBytes(f.xlf);
  EXPECT_NE(xml.find("<note>Dimension text override; model space</note>"), std::string::npos);
  EXPECT_NE(xml.find("<note>Multileader text; model space</note>"), std::string::npos);
  auto units = ReadAll(f.xlf);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(Render(units[0].source), "Typ. [ph1 <>] places");
  EXPECT_EQ(Render(units[1].source), "Leader note");
}

TEST(XliffExtraction, TheOverwriteQuestionCoversItsTwoFilesOnly) {
  Files f;
  WriteBytes(f.drawing, Fixture());
  WriteBytes(f.dir / "plan-trans1.txt", "keep");
  XliffHost host;
  ExtractText(host, {f.dir.str(), {"plan.dxf"}});
  EXPECT_TRUE(host.boxes.empty());  // a text pair's trans1 file is no target here
  EXPECT_EQ(ReadBytes(f.dir / "plan-trans1.txt"), "keep");
  host.answers = {false};
  auto r = ExtractText(host, {f.dir.str(), {"plan.dxf"}});
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].title, "Warning - File Exists");
  EXPECT_EQ(r.skipped, 1);
}

// Replaces the first occurrence of from by to; fails the test when there is none.
std::string Edit(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(XliffRebuild, UnitChecks) {
  const std::string target1 =
      "<target state=\"needs-translation\">Item 0: <it id=\"1\" pos=\"close\">}</it><bpt "
      "id=\"2\">{\\C1;</bpt>check<ept id=\"2\">}</ept><ph id=\"3\">\\P</ph>\u00D8 20 mm</target>";
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    bool ok;
    std::string in_log, in_box, in_dxf;
    bool written = true;
  };
  const std::vector<Row> rows = {
      {"translated around its codes, reordered",
       {{target1,
         "<target>Posten 0: <it id=\"1\" pos=\"close\">}</it><ph id=\"3\">\\P</ph><bpt "
         "id=\"2\">{\\C1;</bpt>pr\u00FCfen<ept id=\"2\">}</ept> \u00D8 20 mm</target>"}},
       true,
       "XLIFF units: 3, left untranslated: 0\r\n",
       "",
       "{\\fArial|b1;Posten 0: }\\P{\\C1;pr\xFC"
       "fen} \xD8"
       " 20 mm"},
      {"an empty target takes the source",
       {{target1, "<target/>"}},
       true,
       "left untranslated: 1\r\n",
       "",
       "{\\fArial|b1;Item 0: }{\\C1;check}\\P\xD8"
       " 20 mm"},
      {"an absent target takes the source",
       {{target1, ""}},
       true,
       "left untranslated: 1\r\n",
       "",
       "Item 0: }{\\C1;check}"},
      {"codes changed are listed, and written as the translator left them",
       {{target1,
         "<target>Posten 0: <it id=\"1\" pos=\"close\">}</it><bpt id=\"2\">{\\C1;</bpt>pr\u00FCfen "
         "<ph id=\"3\">\\P</ph></target>"}},
       true,
       "formatting codes differ from the drawing's, to check: 1 (handle 2A)\r\n",
       "",
       "{\\C1;pr\xFC"
       "fen \\P\r\n"},
      {"a value without its unit is an identifier error",
       {{"<trans-unit id=\"4\"", "<!--"},
        {"</trans-unit>\n<trans-unit id=\"5\"", "-->\n<trans-unit id=\"5\""}},
       false,
       "",
       "Error in file: wrong structure or corrupted identifier ##000004##",
       "  1\r\n\r\n100\r\nAcDbAttribute"},
      {"a unit for an identifier the trans2 file lacks",
       {{"<trans-unit id=\"5\"", "<trans-unit id=\"6\""}},
       false,
       "",
       "has a unit for identifier ##000006##, which no value of the trans2 file starts with",
       "",
       false},
      {"malformed XML, with its line and column",
       {{"</note></trans-unit>", "</trans-unit>"}},
       false,
       "",
       "not well-formed XML",
       "",
       false},
      {"another document than XLIFF 1.2",
       {{"version=\"1.2\"", "version=\"2.0\""}},
       false,
       "",
       "no XLIFF 1.2 document",
       "",
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Files f;
    WriteBytes(f.drawing, Fixture());
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    std::string xml = ReadBytes(f.xlf);
    for (const auto& [from, to] : r.edits) xml = Edit(xml, from, to);
    WriteBytes(f.xlf, xml);
    XliffHost rebuild;
    auto result = ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}});
    EXPECT_EQ(result.ok(), r.ok);
    EXPECT_NE(rebuild.log.find(r.in_log), std::string::npos) << rebuild.log;
    if (!r.in_box.empty()) {
      ASSERT_FALSE(rebuild.boxes.empty());
      EXPECT_NE(rebuild.boxes.back().text.find(r.in_box), std::string::npos)
          << rebuild.boxes.back().text;
    } else {
      EXPECT_TRUE(rebuild.boxes.empty());
    }
    EXPECT_EQ(std::filesystem::exists(f.dxf), r.written);
    // Nothing else is left in the folder: no intermediate or partial file.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.str()))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {"plan-trans1.xlf", "plan-trans2.txt", "plan.dxf"};
    if (r.written) want.insert(want.begin(), "plan-trans.dxf");
    EXPECT_EQ(left, want);
    if (r.written) {
      EXPECT_NE(ReadBytes(f.dxf).find(r.in_dxf), std::string::npos);
    }
  }
}

TEST(XliffRebuild, MalformedXmlNamesLineAndColumn) {
  Files f;
  WriteBytes(f.drawing, Fixture());
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  WriteBytes(f.xlf, Edit(ReadBytes(f.xlf), "<body>\n", "<body>\n<trans-unit id=\"1\" <"));
  XliffHost rebuild;
  ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}});
  ASSERT_EQ(rebuild.boxes.size(), 1u);
  EXPECT_NE(rebuild.boxes[0].text.find(", column "), std::string::npos);
  EXPECT_NE(rebuild.boxes[0].text.find("plan-trans1.xlf, line 5)"), std::string::npos)
      << rebuild.boxes[0].text;
}

}  // namespace
}  // namespace verbadraft::xliff
