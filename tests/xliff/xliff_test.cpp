/*
 * Checks the XLIFF path in two layers: first BuildUnits and its helpers turn a template line and
 * its numbered segment texts into units of text and inline codes, then ExtractText writes whole
 * drawings to an .xlf beside the usual trans2 file. The two Render overloads flatten units into
 * one compact string each, so every expectation fits in a single literal. Each extraction test
 * writes a drawing into a fresh temporary folder through Files and runs ExtractText with an
 * XliffHost. It then checks the .xlf both as raw text and through Reader via ReadAll, which also
 * shows the file parses.
 */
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
#include "xliff/xliff_files.h"

namespace verbadraft::xliff {
namespace {

using verbadraft::testing::Count;
using verbadraft::testing::Drawing;
using verbadraft::testing::Files;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::ReadUtf16;
using verbadraft::testing::TempDir;
using verbadraft::testing::Text;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::XliffFixture;
using verbadraft::testing::XliffHost;
using verbadraft::testing::operator+;

// A unit as a compact line: text as it is, each inline element in brackets with its name, id
// and code text, "[bpt1 {\C1;]".
std::string Render(const std::vector<Inline>& unit) {
  // Looked up by the kind's numeric value, so the order of these names follows the order of the
  // kinds; text never reaches the table because it is rendered directly. A bpt with id 1 and code
  // "{\C1;" renders as "[bpt1 {\C1;]".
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

// The units of a value as one line: each paragraph's unit after its number ("2: ..."), units
// separated by " / ".
std::string Render(const std::vector<ValueUnit>& units) {
  std::string s;
  for (const ValueUnit& u : units) {
    if (!s.empty()) s += " / ";
    // A unit that stands for the whole value carries paragraph 0 and gets no prefix: the row "one
    // paragraph with text is the whole value" renders as just "A", not "1: A".
    if (u.paragraph != 0) s += std::to_string(u.paragraph) + ": ";
    s += Render(u.content);
  }
  return s;
}

// Each row gives a template line in which ##00000n## marks where segment n goes, the segment texts
// by number, and the expected rendering of the units BuildUnits makes from them.
TEST(UnitBuilding, ParagraphsCodesAndSpecials) {
  // Short aliases keep each row's kind to a single letter.
  constexpr TextKind P = TextKind::kParagraph, S = TextKind::kSingleLine, N = TextKind::kName;
  struct Row {
    const char* name;
    TextKind kind;
    std::u16string template_line;
    std::vector<SegmentText> segments;
    std::string units;
  };
  const std::vector<Row> rows = {
      {"plain text", S, u"##000001##", {{1, u"Main Hall"}}, "Main Hall"},
      {"one unit per paragraph; a font code before the first text stays out",
       P,
       u"{\\fArial|b1|i0|c0|p34;##000001##}\\P##000002##",
       {{1, u"General notes"}, {2, u"All dimensions in mm."}},
       "1: General notes[it-close1 }] / 2: All dimensions in mm."},
      {"a group spanning paragraphs opens in one and closes in the other",
       P,
       u"##000001##{\\C1;##000002##\\P##000003##}##000004##",
       {{1, u"A"}, {2, u"B"}, {3, u"C"}, {4, u"D"}},
       "1: A[it-open1 {\\C1;]B / 2: C[it-close1 }]D"},
      {"a break inside a longer code",
       P,
       u"##000001##{\\P##000002##}",
       {{1, u"A"}, {2, u"B"}},
       "1: A[it-open1 {] / 2: B[it-close1 }]"},
      {"empty paragraphs and a closing break give no unit",
       P,
       u"##000001##\\P\\P##000002##\\P",
       {{1, u"A"}, {2, u"B"}},
       "1: A / 2: B"},
      {"one paragraph with text is the whole value", P, u"\\P##000001##\\P\\P", {{1, u"A"}}, "A"},
      {"a formatting run is one tag",
       P,
       u"##000001##{\\C1;\\fTimes|b0;\\H1.4x;##000002##}",
       {{1, u"A"}, {2, u"B"}},
       "A[bpt1 {\\C1;\\fTimes|b0;\\H1.4x;]B[ept1 }]"},
      {"neighbouring codes join, one brace to a tag",
       P,
       u"##000001##\\H2;}{\\C2;\\L##000002##}",
       {{1, u"A"}, {2, u"B"}},
       "A[it-close1 \\H2;}][bpt2 {\\C2;\\L]B[ept2 }]"},
      {"nested brace groups",
       P,
       u"##000001##{\\C1;{\\H2;##000002##}##000003##}",
       {{1, u"A"}, {2, u"B"}, {3, u"C"}},
       "A[bpt1 {\\C1;][bpt2 {\\H2;]B[ept2 }]C[ept1 }]"},
      {"escapes of a backslash and a brace are codes",
       P,
       u"##000005##\\\\\\{\\H2.5x;##000006##",
       {{5, u"A"}, {6, u"B"}},
       "A[ph1 \\\\\\{\\H2.5x;]B"},
      {"the non-breaking space of a paragraph text is a character",
       P,
       u"##000001##\\~##000002##\\~\\L##000003##",
       {{1, u"Sign."}, {2, u"and"}, {3, u"date"}},
       "Sign.\u00A0and\u00A0[ph1 \\L]date"},
      {"a single-line text's \\~ stays a code",
       S,
       u"##000001##\\~##000002##",
       {{1, u"A"}, {2, u"B"}},
       "A[ph1 \\~]B"},
      {"degree, plus-minus, diameter in any case; %%nnn and %%%",
       S,
       u"##000001##",
       {{1, u"45%%D %%p0.5 %%c20 %%177 %%065 50%%%"}},
       "45\u00B0 \u00B10.5 \u230020 \u00B1 A 50%"},
      {"underline toggles and caret codes are kept as codes",
       P,
       u"##000001##",
       {{1, u"%%uTitle%%u\u2022^Iitem^Jnext ^ caret"}},
       "[ph1 %%u]Title[ph2 %%u]\u2022[ph3 ^I]item[ph4 ^J]next ^ caret"},
      {"names have no specials", N, u"##000001##", {{1, u"A%%d^I\\~"}}, "A%%d^I\\~"},
      {"a dimension's measurement",
       P,
       u"##000001##<>\\P##000002##",
       {{1, u"Typ. "}, {2, u"x"}},
       "1: Typ. [ph1 <>] / 2: x"},
      {"a stray pipe runs to the end", P, u"##000001##|B", {{1, u"A"}}, "A[ph1 |B]"},
      {"an escape in the text stays text", P, u"##000001##", {{1, u"20\\u+00B0C"}}, "20\\u+00B0C"},
      {"characters XML cannot hold stand alone, never joined with a code",
       P,
       u"##000001##\\L##000002##",
       {{1,
         u"A\x01"
         u"B\rC\xD800"},
        {2, u"D\tE"}},
       "A[ph1 \\U+0001]B[ph2 \\U+000D]C[ph3 \\U+D800][ph4 \\L]D\tE"},
      {"a value that is all code", P, u"{\\C1;}", {}, ""},
  };
  // The row's name is streamed so a failing expectation shows which case broke; the second option
  // field is left null for every row.
  for (const Row& r : rows)
    EXPECT_EQ(Render(BuildUnits(r.template_line, r.segments, {r.kind, nullptr})), r.units)
        << r.name;
}

// Two segments around a \L code make one unit; HasLetter on its content decides whether the unit
// is offered for translation.
TEST(UnitBuilding, LettersDecideWhatIsTranslated) {
  auto unit = [](std::vector<SegmentText> segments) {
    return BuildUnits(u"##000001##\\L##000002##", segments, {TextKind::kParagraph, nullptr})
        .front()
        .content;
  };
  // Digits, a plus-minus code, spaces and a percent sign hold no letter.
  EXPECT_FALSE(HasLetter(unit({{1, u"12.5"}, {2, u"%%p 3 %"}})));
  // Cyrillic letters count, and one letter anywhere in the unit is enough.
  EXPECT_TRUE(HasLetter(unit({{1, u"3"}, {2, u"\u0448\u0442."}})));
  // A supplementary-plane character takes a surrogate pair in UTF-16 and must still be seen as a
  // letter.
  EXPECT_TRUE(HasLetter(unit({{1, u"3"}, {2, u"\U00020000"}})));  // a CJK ideograph
}

// Characters that XML cannot hold travel inside codes as \U+XXXX and are restored on reading.
TEST(UnitBuilding, CodeTextCarriesUnfitCharactersBothWays) {
  EXPECT_EQ(CodeToXml(u"\\fA\x02;"), u"\\fA\\U+0002;");
  EXPECT_EQ(CodeFromXml(u"\\fA\\U+0002;"), u"\\fA\x02;");
  // Only escapes standing for characters XML cannot hold are turned back; an escape of an ordinary
  // character was already in the drawing and is left as written.
  EXPECT_EQ(CodeFromXml(u"\\fA\\U+00E9;"), u"\\fA\\U+00E9;");  // a drawing's own escape stays
  // CarriedCharacter yields the character for an unfit one and 0 for anything else, such as the
  // ordinary letter 0x41 or a code that is no escape.
  EXPECT_EQ(CarriedCharacter(u"\\U+0001"), u'\x01');
  EXPECT_EQ(CarriedCharacter(u"\\U+0041"), 0);
  EXPECT_EQ(CarriedCharacter(u"\\P"), 0);
}

// Reads every unit in file order until NextContent returns false; the one UnitContent is reused
// and copied into the vector each time.
std::vector<UnitContent> ReadAll(const std::string& path) {
  Reader reader(path);
  std::vector<UnitContent> units;
  UnitContent u;
  while (reader.NextContent(u)) units.push_back(u);
  return units;
}

TEST(XliffExtraction, UnitsPerParagraphWithTheirContextBesideTheSameTrans2) {
  Files f;
  WriteBytes(f.drawing, XliffFixture());
  XliffHost host;
  // The folder and the list of drawing names inside it are what ExtractText works on.
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_NE(host.log.find("plan-trans1.xlf - Use this file to translate with your CAT"),
            std::string::npos);
  // In XLIFF mode the .xlf takes the place of the text pair's trans1 file, so none is written.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "plan-trans1.txt"));

  // Each expected part is looked for verbatim, so attribute order, quoting and the newlines
  // between elements all matter.
  const std::string xml = ReadBytes(f.xlf);
  for (const char* part : {
           "<file original=\"plan.dxf\" source-language=\"en-US\" target-language=\"de-DE\" "
           "datatype=\"x-dxf\"",
           "<note from=\"verbadraft\">Drawing version AC1015, code page",
           // The paragraph text is a group of one unit per paragraph; CAT tools show the notes
           // of units, so each unit carries the context as well as the group.
           "<group id=\"1\" resname=\"2A\" xml:space=\"preserve\">\n<context-group "
           "name=\"drawing-1\"",
           "<trans-unit id=\"1.1\" xml:space=\"preserve\"><source>",
           "<trans-unit id=\"1.2\" xml:space=\"preserve\"><source>\u00D8 20 mm</source>"
           "<context-group name=\"drawing-1.2\" purpose=\"location\">"
           "<context context-type=\"x-object\">MTEXT</context>"
           "<context context-type=\"x-layer\">Notes</context>"
           "<context context-type=\"x-place\">model space</context>"
           "<context context-type=\"x-position\">5, 6, 0</context></context-group>"
           "<note from=\"verbadraft\">Paragraph text; layer Notes; model space; at 5, 6, 0</note>"
           "</trans-unit>\n</group>",
       }) {
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  }
  // Counted rather than just found, since the paragraph text's note appears on its units as well
  // as on their group.
  EXPECT_EQ(Count(xml, "<note from=\"verbadraft\">Paragraph text; layer Notes;"), 3u);
  EXPECT_NE(xml.find("<note from=\"verbadraft\">Attribute DRAWN of block TITLE; layer Frame; "
                     "model space; at 1, 2</note>"),
            std::string::npos);
  // The fourth unit is the number "12.5", which holds no letter: it is still written, but marked
  // not for translation.
  EXPECT_NE(xml.find("<trans-unit id=\"5\" translate=\"no\" xml:space=\"preserve\">"),
            std::string::npos);
  // Nothing is pre-filled: a target would count as a translation in every CAT tool.
  EXPECT_EQ(xml.find("<target"), std::string::npos);

  auto units = ReadAll(f.xlf);
  // Two paragraphs, the attribute and the number; the trailing value that is only a colour group
  // gives no unit at all.
  ASSERT_EQ(units.size(), 4u);  // the value that is all code has none
  // The font group opened before "Item 0: " stays out of the unit, so only its closing brace
  // shows, as it-close1; the colour group inside the paragraph becomes a bpt/ept pair with id 2.
  EXPECT_EQ(Render(units[0].source), "Item 0: [it-close1 }][bpt2 {\\C1;]check[ept2 }]");
  EXPECT_EQ(units[0].paragraph, 1);
  EXPECT_EQ(units[1].paragraph, 2);
  EXPECT_FALSE(units[0].has_target);
  EXPECT_EQ(Render(units[2].source), "Drawn by");
  EXPECT_EQ(units[3].id, 5u);

  // The trans2 file is the text pair's, byte for byte.
  const std::string trans2 = ReadBytes(f.trans2);
  // With the flag off the same drawing is extracted as a text pair; its trans2 must match the one
  // written beside the .xlf byte for byte.
  host.flags[Flag::kXliff] = false;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_EQ(ReadBytes(f.trans2), trans2);
}

// Each row writes a one-text drawing in a code page and checks the language written into the file
// and whether targets appear.
TEST(XliffExtraction, CopiedTargetsAndTheSourceLanguage) {
  struct Row {
    const char* name;
    std::string codepage, source_language;
    bool copy_source;
    std::string in_xml;
    std::string text = "Main Hall";
  };
  // Escapes for Cyrillic letters in a drawing whose code page names no language, so the script of
  // its text must decide.
  const std::string russian = "\\U+0414\\U+0430\\U+0442\\U+0430 A3";  // "Дата A3"
  const std::vector<Row> rows = {
      {"a Cyrillic drawing is Russian", "ANSI_1251", "", false, "source-language=\"ru\""},
      {"a Japanese drawing", "ANSI_932", "", false, "source-language=\"ja\""},
      {"a traditional Chinese drawing", "ANSI_950", "", false, "source-language=\"zh-TW\""},
      {"a page of several languages", "ANSI_1250", "", false, "source-language=\"en-US\""},
      {"the language given wins", "ANSI_1251", "uk-UA", false, "source-language=\"uk-UA\""},
      {"targets copied for the tools that need them", "ANSI_1252", "", true,
       "<target state=\"new\">Main Hall</target>"},
      // The attribute is rewritten in place once the texts are known, padded with spaces.
      {"a page naming no language: the script of its texts", "ANSI_1252", "", true,
       "source-language=\"ru\"    target-language=\"de-DE\"", russian},
      {"the language given wins over the texts' script", "ANSI_1252", "uk", false,
       "source-language=\"uk\" target-language", russian},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Files f;
    // The code page is passed to Drawing, and from it the source language is derived unless the
    // host gives one.
    WriteBytes(f.drawing, Drawing("AC1015", Text(r.text), r.codepage));
    XliffHost host;
    host.source_language = r.source_language;
    host.flags[Flag::kCopySource] = r.copy_source;
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    const std::string xml = ReadBytes(f.xlf);
    EXPECT_NE(xml.find(r.in_xml), std::string::npos) << xml;
    // A target appears exactly when targets are copied; otherwise nothing may look like a finished
    // translation.
    EXPECT_EQ(xml.find("<target") != std::string::npos, r.copy_source);
    // A single TEXT gives one unit, and reading it back succeeds only if the file is well formed.
    EXPECT_EQ(ReadAll(f.xlf).size(), 1u);  // well formed
  }
}

// Most units are written in one piece, the rest (a text that needs escaping, in the unit or in
// its context) through libxml2: both ways give the same elements, with "&" and quotes escaped.
TEST(XliffExtraction, UnitsReadTheSameWithAndWithoutEscapes) {
  struct Row {
    const char* name;
    std::string text, layer;
  };
  const std::vector<Row> rows = {
      {"nothing to escape", "%%uMain%%u Hall", "Walls"},
      {"in the text", "%%uMain%%u & \"Hall\"", "Walls"},
      {"in the layer", "%%uMain%%u Hall", "R&D \"A\""},
  };
  // Both modes are run because a copied target repeats the source and so meets the same escaping.
  for (bool copy_source : {false, true}) {
    std::vector<std::string> written;
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (copy_source ? ", targets copied" : ""));
      Files f;
      // The x given as 1.23456 appears as 1.2346 in the expected position, so this also fixes how
      // positions are rounded.
      std::vector<std::string> text = Text(r.text, "1.23456");
      // Entry 5 of Text's list is the layer value here, as the "Walls" in the expected context and
      // note shows.
      text[5] = r.layer;
      WriteBytes(f.drawing, Drawing("AC1015", text));
      XliffHost host;
      host.flags[Flag::kCopySource] = copy_source;
      ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
      const std::string xml = ReadBytes(f.xlf);
      // Only the unit is compared, from its opening tag to the end of the body, so the file header
      // stays out.
      const auto from = xml.find("<trans-unit"), to = xml.find("</body>");
      ASSERT_NE(from, std::string::npos);
      ASSERT_NE(to, std::string::npos);
      std::string unit = xml.substr(from, to - from);
      for (const std::string escaped : {"R&amp;D &quot;A&quot;", "&amp; &quot;Hall&quot;"})
        for (auto at = unit.find(escaped); at != std::string::npos; at = unit.find(escaped))
          unit.replace(at, escaped.size(), 1, '$');
      written.push_back(unit);
      ASSERT_EQ(ReadAll(f.xlf).size(), 1u);  // well formed
    }
    // The underline toggles become ph codes, as in the unit-building table.
    const std::string source = "<ph id=\"1\">%%u</ph>Main<ph id=\"2\">%%u</ph> Hall";
    EXPECT_EQ(written[0],
              "<trans-unit id=\"1\" xml:space=\"preserve\"><source>" + source + "</source>" +
                  (copy_source ? "<target state=\"new\">" + source + "</target>" : std::string()) +
                  "<context-group name=\"drawing-1\" purpose=\"location\">"
                  "<context context-type=\"x-object\">TEXT</context>"
                  "<context context-type=\"x-layer\">Walls</context>"
                  "<context context-type=\"x-place\">model space</context>"
                  "<context context-type=\"x-position\">1.2346, 2, 0</context>"
                  "</context-group><note from=\"verbadraft\">Single-line text; layer "
                  "Walls; model space; at 1.2346, 2, 0</note></trans-unit>\n");
    // For the layer row "Walls" becomes "$" in both context and note; for the text row " Hall<"
    // becomes " $<", since the escaped text runs up to the closing source or target tag.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      std::string expected = written[0];
      if (rows[i].layer != "Walls")
        for (auto at = expected.find("Walls"); at != std::string::npos; at = expected.find("Walls"))
          expected.replace(at, 5, "$");
      if (rows[i].text != rows[0].text)
        for (auto at = expected.find(" Hall<"); at != std::string::npos;
             at = expected.find(" Hall<"))
          expected.replace(at, 6, " $<");
      EXPECT_EQ(written[i], expected) << rows[i].name;
    }
  }
}

// The objects of the annotation choice are named as the translator knows them, and a
// dimension's measurement stays a code the translator moves but never translates.
TEST(XliffExtraction, AnnotationObjectsAreNamedAndKeepTheMeasurement) {
  // The "<>" in a dimension's override is its measurement and must come out as a ph code, as
  // units[0] shows.
  const std::vector<std::string> dim = {"  0", "DIMENSION",           "100", "AcDbEntity",
                                        "100", "AcDbDimension",       "  1", "Typ. <> places",
                                        "100", "AcDbAlignedDimension"};
  // The multileader's text is the 304 value inside its CONTEXT_DATA group.
  const std::vector<std::string> mleader = {
      "  0",           "MULTILEADER", "100", "AcDbEntity", "100",         "AcDbMLeader", "300",
      "CONTEXT_DATA{", "290",         "1",   "304",        "Leader note", "301",         "}"};
  // A table of two rows and two columns, and a multileader whose content is a block.
  const std::vector<std::string> table = {
      "  0", "ACAD_TABLE", "  5", "2B", "100", "AcDbEntity", " 92", "77",   "100", "AcDbTable",
      " 91", "2",          " 92", "2",  "171", "1",          "  1", "Name", "171", "1",
      "  1", "Qty",        "171", "1",  "  1", "Bolt",       "171", "1",    "  1", "4"};
  // The block record with handle 1F is named PUMP; the second multileader points at it through
  // code 341, so its 302 text is noted as an attribute of block PUMP.
  const std::vector<std::string> block = {"  0", "BLOCK_RECORD",         "  5", "1F",
                                          "100", "AcDbBlockTableRecord", "  2", "PUMP"};
  const std::vector<std::string> tagged = {
      "  0",           "MULTILEADER", "100", "AcDbEntity", "100", "AcDbMLeader", "300",
      "CONTEXT_DATA{", "341",         "1F",  "301",        "}",   "302",         "Pump 1"};
  Files f;
  WriteBytes(f.drawing, Drawing("AC1021", dim + mleader + table + block + tagged));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  const std::string xml = ReadBytes(f.xlf);
  for (const char* note :
       {">Dimension text override; model space</note>", ">Multileader text; model space</note>",
        ">Table cell, row 1, column 2 of table 2B; model space</note>",
        ">Table cell, row 2, column 1 of table 2B; model space</note>",
        ">Multileader attribute of block PUMP; model space</note>"})
    EXPECT_NE(xml.find(note), std::string::npos) << note;
  auto units = ReadAll(f.xlf);
  // One dimension, one multileader text, four table cells and one multileader attribute make seven
  // units.
  ASSERT_EQ(units.size(), 7u);
  EXPECT_EQ(Render(units[0].source), "Typ. [ph1 <>] places");
  EXPECT_EQ(Render(units[1].source), "Leader note");
}

// The existing-file question covers the .xlf and trans2 files of this mode only.
TEST(XliffExtraction, TheOverwriteQuestionCoversItsTwoFilesOnly) {
  Files f;
  WriteBytes(f.drawing, XliffFixture());
  // A text pair's trans1 file lies beside the drawing; XLIFF extraction does not write it, so it
  // must neither trigger a question nor be touched.
  WriteBytes(f.dir / "plan-trans1.txt", "keep");
  XliffHost host;
  // The first run writes the .xlf and trans2 files that the second run then finds.
  ExtractText(host, {f.dir.str(), {"plan.dxf"}});
  EXPECT_TRUE(host.boxes.empty());  // a text pair's trans1 file is no target here
  EXPECT_EQ(ReadBytes(f.dir / "plan-trans1.txt"), "keep");
  // Answering no to the one question asked skips the drawing, which the result counts.
  host.answers = {false};
  auto r = ExtractText(host, {f.dir.str(), {"plan.dxf"}});
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].title, "Warning - File Exists");
  EXPECT_EQ(r.skipped, 1);
}

}  // namespace
}  // namespace verbadraft::xliff
