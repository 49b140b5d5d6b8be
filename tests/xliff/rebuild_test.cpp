// The rebuild from an XLIFF file: units found by id and checked against the drawing, the
// specials back as their codes, and a malformed file refused with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "roundtrip/runs.h"
#include "xliff/xliff_files.h"

namespace verbadraft::xliff {
namespace {

using verbadraft::testing::Count;
using verbadraft::testing::Drawing;
using verbadraft::testing::Files;
using verbadraft::testing::MText;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::Text;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::XliffFixture;
using verbadraft::testing::XliffHost;
using verbadraft::testing::operator+;

// Replaces the first occurrence of from by to; fails the test when there is none.
std::string Edit(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(XliffRebuild, UnitChecks) {
  const std::string s11 =
      "<source>Item 0: <it id=\"1\" pos=\"close\">}</it><bpt id=\"2\">{\\C1;</bpt>check<ept "
      "id=\"2\">}</ept></source>";
  const std::string s12 = "<source>\u00D8 20 mm</source>";
  const std::string s4 = "<source>Drawn by</source>";
  const std::string t11 =
      "<target>Posten 0: <it id=\"1\" pos=\"close\">}</it><bpt "
      "id=\"2\">{\\C1;</bpt>pr\u00FCfen<ept "
      "id=\"2\">}</ept></target>";
  const std::string unit12 =
      "<trans-unit id=\"1.2\" xml:space=\"preserve\">" + s12 +
      "<context-group name=\"drawing-1.2\" purpose=\"location\">"
      "<context context-type=\"x-object\">MTEXT</context>"
      "<context context-type=\"x-layer\">Notes</context>"
      "<context context-type=\"x-place\">model space</context>"
      "<context context-type=\"x-position\">5, 6, 0</context></context-group>"
      "<note from=\"verbadraft\">Paragraph text; layer Notes; model space; at 5, 6, 0</note>"
      "</trans-unit>";
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    bool ok;
    std::string in_log, in_box, in_dxf;
    bool written = true;
    bool drawing_kept = true;  // the drawing stays beside its translation file
  };
  const std::vector<Row> rows = {
      {"untouched: every unit with a letter is untranslated",
       {},
       true,
       "XLIFF units: 4; 3 untranslated, 0 identical to their source\r\n",
       "",
       "{\\fArial|b1;Item 0: }{\\C1;check}\\P\xD8 20 mm"},
      {"translated around its codes; an empty target and one identical to its source counted",
       {{s11, s11 + t11}, {s12, s12 + "<target>\u00D8 20 mm</target>"}, {s4, s4 + "<target/>"}},
       true,
       "XLIFF units: 4; 1 untranslated, 1 identical to their source\r\n",
       "",
       "{\\fArial|b1;Posten 0: }{\\C1;pr\xFC"
       "fen}\\P\xD8 20 mm"},
      {"units found by id wherever they stand: reordered, and taken out of their group",
       {{s11, s11 + t11},
        {unit12, ""},
        {"</body>",
         "<trans-unit id=\"1.2\"><source>\u00D8 20 mm</source><target>\u00D8 20 "
         "Millimeter</target>"
         "</trans-unit>\n</body>"},
        {"<trans-unit id=\"1.1\"", "<trans-unit id=\"1.1\""}},
       true,
       "XLIFF units: 4; 1 untranslated, 0 identical to their source\r\n",
       "",
       "{\\fArial|b1;Posten 0: }{\\C1;pr\xFC"
       "fen}\\P\xD8 20 Millimeter"},
      {"a unit for an id the template lacks is told once, with its line",
       {{"<body>\n",
         "<body>\n<trans-unit id=\"9\"><source>x</source><target>y</target>"
         "</trans-unit>\n"}},
       false,
       "plan-trans1.xlf, line 5: unit 9 is for no value of the trans2 file; it was left out\r\n"
       "DXF File created with 1 problem.",
       "plan-trans.dxf was created with 1 problem; see the log.",
       "{\\fArial|b1;Item 0: }"},
      {"a missing unit keeps its source text and is reported with its id and handle",
       {{s11, s11 + t11}, {unit12, ""}},
       false,
       "The XLIFF file has no unit 1.2 (handle 2A): the drawing keeps its source text.\r\n",
       "was created with 1 problem",
       "{\\fArial|b1;Posten 0: }{\\C1;pr\xFC"
       "fen}\\P\xD8 20 mm"},
      {"a missing unit whose drawing is gone keeps its codes only",
       {{unit12, ""}},
       false,
       "The XLIFF file has no unit 1.2 (handle 2A): its text is left out",
       "was created with 1 problem",
       "{\\C1;check}\\P\r\n",
       true,
       false},
      {"a unit given twice: the first counts",
       {{"<body>\n",
         "<body>\n<trans-unit id=\"4\"><source>Drawn by</source><target>Erstellt "
         "von</target></trans-unit>\n"}},
       false,
       "plan-trans1.xlf, line 11: unit 4 was given before; this one was left out\r\n",
       "was created with 1 problem",
       "Erstellt von"},
      {"codes changed are listed, and written as the translator left them",
       {{s11, s11 + "<target>Posten 0: <it id=\"1\" pos=\"close\">}</it>pr\u00FCfen</target>"}},
       true,
       "Units whose formatting codes differ from the drawing's, to check: 1.1 (handle 2A)\r\n",
       "",
       "{\\fArial|b1;Posten 0: }pr\xFC"
       "fen\\P"},
      {"malformed XML, with its line and column",
       {{"</note></trans-unit>", "</trans-unit>"}},
       false,
       "",
       "not well-formed XML",
       "",
       false},
      {"a file cut short says that it ends early",
       {{"</body>\n</file>\n</xliff>", "<trans-unit id=\"9\"><source>ab"}},
       false,
       "",
       "The XLIFF file ends early, before its elements are closed",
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
    WriteBytes(f.drawing, XliffFixture());
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    std::string xml = ReadBytes(f.xlf);
    for (const auto& [from, to] : r.edits) xml = Edit(xml, from, to);
    WriteBytes(f.xlf, xml);
    if (!r.drawing_kept) std::filesystem::remove(f.drawing);
    XliffHost rebuild;
    auto result = ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}});
    EXPECT_EQ(result.ok(), r.ok);
    EXPECT_NE(rebuild.log.find(r.in_log), std::string::npos)
        << rebuild.log << (rebuild.boxes.empty() ? "" : rebuild.boxes.back().text);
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
    std::vector<std::string> want = {"plan-trans1.xlf", "plan-trans2.txt"};
    if (r.drawing_kept) want.push_back("plan.dxf");
    if (r.written) want.insert(want.begin(), "plan-trans.dxf");
    EXPECT_EQ(left, want);
    if (r.written) {
      EXPECT_NE(ReadBytes(f.dxf).find(r.in_dxf), std::string::npos) << ReadBytes(f.dxf);
    }
  }
}

// What the translator reads as characters goes back as the codes every CAD program reads.
TEST(XliffRebuild, SpecialsGoBackAsTheirCodes) {
  const std::vector<std::string> mtext = {"  0", "MTEXT",     "100", "AcDbEntity",
                                          "100", "AcDbMText", "  1", "Sign.\\~date %%uNo%%u"};
  struct Row {
    const char* name;
    std::vector<std::string> entity;
    std::string source, target, value;  // source and target as the XLIFF file holds them
  };
  const std::vector<Row> rows = {
      {"degree, plus-minus and diameter in a single-line text, as the drawing spelled them",
       Text("%%C20 %%p0.1 %%176"), "\u230020 \u00B10.1 \u00B0", "\u230025 \u00B10.2 45\u00B0",
       "%%C25 %%p0.2 45%%176"},
      {"a sign the source lacks as its code", Text("20 %%p0.1"), "20 \u00B10.1",
       "20\u00B0 \u00B10.1", "20%%d %%p0.1"},
      {"a single-line text keeps a typed non-breaking space", Text("A"), "A", "B\u00A0C",
       "B\xA0"
       "C"},
      {"a paragraph text's non-breaking space is \\~; its toggles stay codes", mtext,
       "Sign.\u00A0date <ph id=\"1\">%%u</ph>No<ph id=\"2\">%%u</ph>",
       "Unterschrift\u00A0Datum <ph id=\"1\">%%u</ph>Nr<ph id=\"2\">%%u</ph>",
       "Unterschrift\\~Datum %%uNr%%u"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Files f;
    WriteBytes(f.drawing, Drawing("AC1015", r.entity));
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    const std::string source = "<source>" + r.source + "</source>";
    WriteBytes(f.xlf, Edit(ReadBytes(f.xlf), source, source + "<target>" + r.target + "</target>"));
    XliffHost rebuild;
    EXPECT_TRUE(ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}}).ok()) << rebuild.log;
    EXPECT_NE(ReadBytes(f.dxf).find("\r\n" + r.value + "\r\n"), std::string::npos)
        << ReadBytes(f.dxf);
    // A special read as a character is neither a changed code nor a changed source.
    EXPECT_EQ(rebuild.log.find("to check"), std::string::npos) << rebuild.log;
  }
}

// A paragraph break inside a sentence is a tag in its sentence's unit, which the translator may
// move or drop; a break between sentences stands between units. An empty target empties its
// paragraph only when its state says the translator is done with it.
TEST(XliffRebuild, SentenceBreaksAndExplicitlyEmptyTargets) {
  const std::string s1 =
      "<source>Dimensions not shown<ph id=\"1\" ctype=\"lb\">\\P</ph>are to scale.</source>";
  const std::string s2 = "<source>See note 2.</source>";
  const std::string moved =
      "<target>Masse ohne Angabe<ph id=\"1\" ctype=\"lb\">\\P</ph>gelten im Massstab.</target>";
  struct Row {
    const char* name;
    std::string target1, target2;  // what follows each unit's source
    std::string value;             // the paragraph text rebuilt
    std::string in_log;
  };
  const std::vector<Row> rows = {
      {"the break written where the translator moved it", moved,
       "<target>Siehe Hinweis 2.</target>",
       "Masse ohne Angabe\\Pgelten im Massstab.\\PSiehe Hinweis 2.", "0 untranslated"},
      {"the break dropped", "<target>Masse ohne Angabe gelten im Massstab.</target>", "",
       "Masse ohne Angabe gelten im Massstab.\\PSee note 2.", "1 untranslated"},
      {"an empty target marked translated empties its paragraph", moved,
       "<target state=\"translated\"/>", "Masse ohne Angabe\\Pgelten im Massstab.\\P",
       "0 untranslated"},
      {"so does one marked for review", moved,
       "<target state=\"needs-review-translation\"></target>",
       "Masse ohne Angabe\\Pgelten im Massstab.\\P", "0 untranslated"},
      {"an empty target without such a state keeps the source", moved, "<target/>",
       "Masse ohne Angabe\\Pgelten im Massstab.\\PSee note 2.", "1 untranslated"},
      {"as does one marked new", moved, "<target state=\"new\"></target>",
       "Masse ohne Angabe\\Pgelten im Massstab.\\PSee note 2.", "1 untranslated"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Files f;
    WriteBytes(f.drawing,
               Drawing("AC1015", MText("Dimensions not shown\\Pare to scale.\\PSee note 2.")));
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    std::string xml = ReadBytes(f.xlf);
    EXPECT_NE(xml.find("<trans-unit id=\"1.1\" xml:space=\"preserve\">" + s1), std::string::npos)
        << xml;
    xml = Edit(Edit(xml, s1, s1 + r.target1), s2, s2 + r.target2);
    WriteBytes(f.xlf, xml);
    XliffHost rebuild;
    ASSERT_TRUE(ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}}).ok()) << rebuild.log;
    EXPECT_NE(ReadBytes(f.dxf).find("\r\n" + r.value + "\r\n"), std::string::npos)
        << ReadBytes(f.dxf);
    EXPECT_NE(rebuild.log.find(r.in_log), std::string::npos) << rebuild.log;
    // A moved or dropped break, or an emptied paragraph, changes no code of the drawing's.
    EXPECT_EQ(rebuild.log.find("to check"), std::string::npos) << rebuild.log;
  }
}

// An untouched file gives back the drawing byte for byte: each special in the spelling the
// drawing's text used for it, and a translation keeps that spelling for the same sign.
TEST(XliffRebuild, SpecialsKeepTheDrawingsSpelling) {
  struct Row {
    const char* name;
    std::string value;        // in the drawing (AC1021: UTF-8)
    std::string translation;  // XLIFF target; empty: untouched
    std::string rebuilt;      // the value afterwards; empty: as in the drawing
  };
  const std::vector<Row> rows = {
      {"a typed degree sign", "OBLIQUE 15\u00B0", "", ""},
      {"%%d", "ANGLE 15%%d", "", ""},
      {"%%D", "ANGLE 15%%D", "", ""},
      {"%%176", "ANGLE 15%%176", "", ""},
      {"%%% beside a plain percent sign", "RATE 5% OF %%%", "", ""},
      {"both spellings of one sign, in order", "15\u00B0 TO 20%%D", "", ""},
      {"a typed sign translated", "OBLIQUE 15\u00B0", "SCHR\u00C4G 15\u00B0",
       "SCHR\u00C4G 15\u00B0"},
      {"a sign given more often than the source has it", "15%%D", "15\u00B0 BIS 20\u00B0",
       "15%%D BIS 20%%D"},
  };
  for (const bool paragraph : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (paragraph ? " (paragraph text)" : " (single-line text)"));
      const std::vector<std::string> entity =
          paragraph ? std::vector<std::string>{"  0", "MTEXT",     "100", "AcDbEntity",
                                               "100", "AcDbMText", "  1", r.value}
                    : Text(r.value);
      Files f;
      const std::string drawing = Drawing("AC1021", entity, "ANSI_1252");
      WriteBytes(f.drawing, drawing);
      XliffHost host;
      ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
      if (!r.translation.empty()) {
        std::string xlf = ReadBytes(f.xlf);
        const std::size_t end = xlf.find("</source>");
        ASSERT_NE(end, std::string::npos);
        xlf.insert(end + 9, "<target>" + r.translation + "</target>");
        WriteBytes(f.xlf, xlf);
      }
      XliffHost rebuild;
      ASSERT_TRUE(ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}}).ok()) << rebuild.log;
      if (r.rebuilt.empty()) {
        EXPECT_EQ(ReadBytes(f.dxf), drawing);
      } else {
        EXPECT_NE(ReadBytes(f.dxf).find("\r\n" + r.rebuilt + "\r\n"), std::string::npos)
            << ReadBytes(f.dxf);
      }
    }
  }
}

// "--font" through XLIFF as through the text pair: the replaced font code's character set
// follows the script of the unit's target, the code before the unit's text included.
TEST(XliffRebuild, ReplacedFontCodesTakeTheCharsetOfTheTarget) {
  Files f;
  std::vector<std::string> mtext = {
      "  0",        "MTEXT", "  5",       "2A",  "100",
      "AcDbEntity", "100",   "AcDbMText", "  1", "{\\fArial|b0|i0|c0|p34;Main hall}"};
  WriteBytes(f.drawing, Drawing("AC1021", mtext));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  WriteBytes(f.xlf, Edit(ReadBytes(f.xlf), "Main hall<it id=\"1\" pos=\"close\">}</it></source>",
                         "Main hall<it id=\"1\" pos=\"close\">}</it></source><target>大厅<it "
                         "id=\"1\" pos=\"close\">}</it></target>"));
  XliffHost rebuild;
  rebuild.flags[Flag::kReplaceFont] = true;
  rebuild.font = "SimSun";
  ASSERT_TRUE(ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}}).ok()) << rebuild.log;
  EXPECT_NE(ReadBytes(f.dxf).find("\r\n{\\fSimSun|b0|i0|c134|p34;大厅}\r\n"), std::string::npos)
      << ReadBytes(f.dxf);
}

TEST(XliffRebuild, MalformedXmlNamesLineAndColumn) {
  Files f;
  WriteBytes(f.drawing, XliffFixture());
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

// The drawing beside the file is read in step with the merge: a file that lacks every unit of a
// long drawing gets every source text back, and a drawing that no longer gives the trans2 file
// from some line on gives its texts only up to there.
TEST(XliffRebuild, MissingUnitsKeepTheSourceTextsOfTheDrawingBesideTheFile) {
  constexpr int kTexts = 700;  // more than the lines the drawing's reading holds ahead
  std::vector<std::string> texts;
  for (int i = 1; i <= kTexts; ++i) texts = texts + Text("Note " + std::to_string(i));
  struct Row {
    const char* name;
    int inserted_before;  // a paragraph text put into the drawing after extraction; 0: none
    int kept;             // the texts kept, from the first
  } rows[] = {
      {"the drawing as it was extracted", 0, kTexts},
      {"a paragraph text inserted in the drawing after extraction", 400, 399},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Files f;
    WriteBytes(f.drawing, Drawing("AC1015", texts));
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    std::string xml = ReadBytes(f.xlf);
    const std::size_t from = xml.find("<trans-unit"), to = xml.rfind("</trans-unit>");
    ASSERT_NE(to, std::string::npos);
    WriteBytes(f.xlf, xml.erase(from, to + 13 - from));
    if (r.inserted_before != 0) {
      std::vector<std::string> revised;
      for (int i = 1; i <= kTexts; ++i) {
        if (i == r.inserted_before) revised = revised + MText("Inserted");
        revised = revised + Text("Note " + std::to_string(i));
      }
      WriteBytes(f.drawing, Drawing("AC1015", revised));
    }
    XliffHost rebuild;
    ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}});
    EXPECT_EQ(Count(rebuild.log, "the drawing keeps its source text"), std::size_t(r.kept));
    EXPECT_EQ(Count(rebuild.log, "its text is left out"), std::size_t(kTexts - r.kept));
    const std::string rebuilt = ReadBytes(f.dxf);
    for (int i = 1; i <= kTexts; ++i)
      ASSERT_EQ(Count(rebuilt, "\r\nNote " + std::to_string(i) + "\r\n"), i <= r.kept ? 1u : 0u)
          << i;
  }
}

// A Cancel halfway through the merge stops the reading of the drawing beside the file as well:
// the run ends at once, nothing is written and no temporary file stays.
TEST(XliffRebuild, CancelStopsTheReadingOfTheDrawingBesideTheFile) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 2000; ++i) texts = texts + Text("Note " + std::to_string(i));
  Files f;
  WriteBytes(f.drawing, Drawing("AC1015", texts));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  XliffHost rebuild;
  rebuild.cancel_at = 1;
  rebuild.cancel_call = 3;  // after the calls as the file starts, in the merge
  const RunResult result = ReconstructDxf(rebuild, {f.dir.str(), {"plan-trans1.xlf"}});
  EXPECT_TRUE(result.cancelled);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(f.dir.str()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"plan-trans1.xlf", "plan-trans2.txt", "plan.dxf"}));
}

}  // namespace
}  // namespace verbadraft::xliff
