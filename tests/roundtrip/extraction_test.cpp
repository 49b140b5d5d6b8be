/*
 * Checks what ExtractText writes for one drawing or a batch: a trans1 file of identifier lines
 * ##nnnnnn##, each followed by one text segment, and a trans2 template in which identifiers stand
 * where the text was while every other line passes through. Each case builds a drawing with the
 * drawings.h helpers and writes it to a TempDir. It then runs the extraction against a
 * RecordingHost, whose flags choose the objects taken, and reads both targets back with ReadUtf16.
 * The host also records the log, window events, progress and message boxes of the run, which
 * several cases compare whole. The last case also rebuilds the drawing with ReconstructDxf.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/error.h"
#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "roundtrip/scanner.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::Lines;
using testing::MText;
using testing::ReadUtf16;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::operator+;

// The run's result and both target files, as ReadUtf16 returns them.
struct Extracted {
  RunResult result;
  std::string trans1, trans2;
};

// Takes the directory and host from the caller so a case can still look at the host's records and
// at the files after the run.
Extracted Extract(const TempDir& dir, const std::string& drawing, RecordingHost& host,
                  const std::string& name = "floor.dxf") {
  WriteBytes(dir / name, drawing);
  Extracted e;
  e.result = ExtractText(host, {dir.str(), {name}});
  // Drops the last four characters of the path, so the name must end in a four-character
  // extension: ".../floor.dxf" gives ".../floor" and the targets ".../floor-trans1.txt" and
  // ".../floor-trans2.txt".
  std::string base = (dir / name).substr(0, (dir / name).size() - 4);
  e.trans1 = ReadUtf16(base + "-trans1.txt");
  e.trans2 = ReadUtf16(base + "-trans2.txt");
  return e;
}

// Only the flags named here are set on the host; every other flag keeps the RecordingHost default.
// The TempDir goes away on return, so both targets are read before that.
Extracted Extract(const std::string& drawing, std::map<Flag, bool> flags = {}) {
  TempDir dir;
  RecordingHost host;
  for (auto [f, on] : flags) host.flags[f] = on;
  return Extract(dir, drawing, host);
}

// The text lines of a trans1 file, the identifier lines left out.
std::vector<std::string> Texts(const std::string& trans1) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  for (int n = 0; at < trans1.size(); ++n) {
    std::size_t end = trans1.find("\r\n", at);
    if (n % 2 == 1) texts.push_back(trans1.substr(at, end - at));
    at = end + 2;
  }
  return texts;
}

// With coordinates on, the identifier line carries the text's point as the drawing wrote it, codes
// 10, 20 and 30. In trans2, the identifier takes the place of the code-1 value, right before
// ENDSEC.
TEST(Extraction, SingleLineTextWithCoordinates) {
  std::vector<std::string> lines = {"  0",      "TEXT", "100",   "AcDbEntity", "100",
                                    "AcDbText", " 10",  "125.5", " 20",        "40.0",
                                    " 30",      "0.0",  "  1",   "Main Hall"};
  auto e = Extract(Drawing("AC1015", lines), {{Flag::kCoordinates, true}});
  EXPECT_TRUE(e.result.ok());
  EXPECT_EQ(e.trans1, "##000001##(125.5,40.0,0.0)\r\nMain Hall\r\n");
  EXPECT_NE(e.trans2.find("\r\n 30\r\n0.0\r\n  1\r\n##000001##\r\n  0\r\nENDSEC\r\n"),
            std::string::npos);
}

// The two code-3 chunks and the code-1 value are joined before the text is split at \P, so "Gen" +
// "eral notes" gives one segment. The chunk lines stay in the template but empty, and the
// formatting run around the first segment remains there.
TEST(Extraction, ParagraphTextChunksAreJoinedBeforeSegmentation) {
  std::vector<std::string> lines = {"  0", "MTEXT",
                                    "100", "AcDbEntity",
                                    "100", "AcDbMText",
                                    "  3", "{\\fArial|b1|i0|c0|p34;Gen",
                                    "  3", "eral notes}\\PAll dimensions",
                                    "  1", " in mm."};
  auto e = Extract(Drawing("AC1015", lines));
  EXPECT_EQ(e.trans1, "##000001##\r\nGeneral notes\r\n##000002##\r\nAll dimensions in mm.\r\n");
  EXPECT_NE(e.trans2.find("AcDbMText\r\n  3\r\n\r\n  3\r\n\r\n  1\r\n"
                          "{\\fArial|b1|i0|c0|p34;##000001##}\\P##000002##\r\n"),
            std::string::npos);
}

// With kOthers on, the dimension's code-1 value becomes segment 2, and the "|" inside "A|B" stays
// part of its text. With kAnnotations off, the TEXT is still taken but the dimension is not.
TEST(Extraction, OtherObjectsAndTheirOneLineValues) {
  std::vector<std::string> dim = {"  0", "DIMENSION",     "100", "AcDbEntity",
                                  "100", "AcDbDimension", "  1", "Typ. 4 places",
                                  "  3", "Standard"};
  auto e = Extract(Drawing("AC1015", Text("A|B") + dim), {{Flag::kOthers, true}});
  EXPECT_EQ(e.trans1, "##000001##\r\nA|B\r\n##000002##\r\nTyp. 4 places\r\n");
  EXPECT_NE(e.trans2.find("\r\n##000001##\r\n"), std::string::npos);
  // A dimension's style name is no text: it stays where it was.
  EXPECT_NE(e.trans2.find("\r\n##000002##\r\n  3\r\nStandard\r\n"), std::string::npos);

  auto off = Extract(Drawing("AC1015", Text("A|B") + dim), {{Flag::kAnnotations, false}});
  EXPECT_EQ(Texts(off.trans1), std::vector<std::string>{"A|B"});
}

// Twenty-five TEXT entities give 25 segments. The log names the drawing and both targets and ends
// with the success line and an empty line. The progress shows one drawing of one, and no message
// box appears.
TEST(Extraction, StatusLogOfOneDrawing) {
  std::vector<std::string> lines;
  for (int i = 0; i < 25; ++i) lines = lines + Text("word " + std::to_string(i));
  TempDir dir;
  RecordingHost host;
  auto e = Extract(dir, Drawing("AC1015", lines), host);
  const std::string base = dir / "floor";
  EXPECT_EQ(host.log, "Extracting Text From File:\r\n" + base + ".dxf\r\nTarget Files:\r\n" + base +
                          "-trans1.txt - Use this file to translate with your CAT\r\n" + base +
                          "-trans2.txt - Keep this file untouched\r\n"
                          "..The target files were successfully created.\r\n\r\n");
  EXPECT_EQ(host.events.front(), "hide close");
  // Each dot (segments 10 and 20) is shown at once; the progress bar shows the drawing too.
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "repaint"), 2);
  EXPECT_EQ(host.progress, std::vector<std::string>{"1/1"});
  EXPECT_EQ(host.events.back(), "refresh");
  EXPECT_TRUE(host.boxes.empty());
}

// The tags in "bare" have their leading spaces removed, and the result must match the
// right-aligned drawing. Whether a line is a code or a value follows from its position only, so
// the value "  1" is read as a text even though it looks like a code.
TEST(Extraction, GroupCodesAreReadAtTagPositionsWhateverTheirPadding) {
  auto lines = Text("Hello") + std::vector<std::string>{"  0", "TEXT", "100", "AcDbText",
                                                        "  1", "  1",  "  7", "Standard"};
  auto right = Extract(Drawing("AC1015", lines));
  std::vector<std::string> bare_lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i % 2 == 0) l.erase(0, l.find_first_not_of(' '));
    bare_lines.push_back(l);
  }
  auto bare = Extract(Drawing("AC1015", bare_lines));
  // The value "  1" is a text, not a group code.
  EXPECT_EQ(Texts(right.trans1), (std::vector<std::string>{"Hello", "  1"}));
  EXPECT_EQ(bare.trans1, right.trans1);
  // A bare "1" in a code position is read as code 1, and its value becomes a segment.
  EXPECT_EQ(
      Texts(Extract(Drawing("AC1015", Text("x") + std::vector<std::string>{"1", "bare"})).trans1),
      (std::vector<std::string>{"x", "bare"}));
}

TEST(Extraction, HeldBackTextStaysInItsParagraphText) {
  // An empty code-1 value after chunks still takes them (a rebuilt text of 508 characters).
  std::vector<std::string> exact = {"  0", "MTEXT",       "100", "AcDbEntity",  "100", "AcDbMText",
                                    "  3", "first half ", "  3", "second half", "  1", ""};
  // trans2 keeps both chunk lines empty, and the identifier of the joined text goes on the code-1
  // line.
  auto e = Extract(Drawing("AC1015", exact + Text("next")));
  EXPECT_EQ(Texts(e.trans1), (std::vector<std::string>{"first half second half", "next"}));
  EXPECT_NE(e.trans2.find("  3\r\n\r\n  3\r\n\r\n  1\r\n##000001##\r\n"), std::string::npos);

  // A UTF-8 character cut between two chunks is read whole.
  std::vector<std::string> cut = {"  0",       "MTEXT", "100",     "AcDbEntity", "100",
                                  "AcDbMText", "  3",   "caf\xC3", "  1",        "\xA9 ok"};
  // AC1021 reads as UTF-8, so the lead byte that ends the first chunk and the trail byte that
  // starts the code-1 value decode as one character.
  EXPECT_EQ(Texts(Extract(Drawing("AC1021", cut)).trans1), std::vector<std::string>{"café ok"});

  // Chunks that no code-1 value takes before the object ends are written back as they were.
  std::vector<std::string> broken = {"  0",       "MTEXT", "100",          "AcDbEntity", "100",
                                     "AcDbMText", "  3",   "orphan chunk", " 10",        "0.0"};
  // The orphan chunk gives no segment, so "next" is the only text.
  auto b = Extract(Drawing("AC1015", broken + Text("next")));
  EXPECT_EQ(Texts(b.trans1), std::vector<std::string>{"next"});
  EXPECT_NE(b.trans2.find("  3\r\norphan chunk\r\n 10\r\n0.0\r\n"), std::string::npos);
}

TEST(Extraction, EmptyValuesAndLinesPassThroughAsOneSpace) {
  // An empty TEXT value and an MTEXT made only of formatting codes give no segment at all, so
  // trans1 stays empty.
  auto e = Extract(Drawing("AC1015", Text("") + MText("{\\C1;}")));
  EXPECT_EQ(e.trans1, "");
  // The empty value is written to the template as one space.
  EXPECT_NE(e.trans2.find("  1\r\n \r\n"), std::string::npos);
  EXPECT_NE(e.trans2.find("  1\r\n{\\C1;}\r\n"), std::string::npos);
}

TEST(Extraction, CoordinatesSuffixLife) {
  std::vector<std::string> mtext = {"  0", "MTEXT",      "100", "AcDbEntity", "100", "AcDbMText",
                                    " 10", "1234.56789", " 20", "7",          "  1", "A\\PB"};
  std::vector<std::string> no_point = {"  0", "TEXT",     "100", "AcDbEntity",
                                       "100", "AcDbText", "  1", "c"};
  // The TEXT before the MTEXT has no point and gets no suffix. The MTEXT's point then carries over
  // to both of its \P paragraphs and to the later TEXT that has no point of its own, in the form
  // the expected string pins.
  auto e = Extract(Drawing("AC1015", no_point + mtext + no_point), {{Flag::kCoordinates, true}});
  EXPECT_EQ(e.trans1,
            "##000001##\r\nc\r\n"
            "##000002##(1234.56,7\r\nA\r\n##000003##(1234.56,7\r\nB\r\n"
            "##000004##(1234.56,7\r\nc\r\n");
  // Without the coordinates flag, no identifier gets a point suffix.
  EXPECT_EQ(Extract(Drawing("AC1015", mtext)).trans1.find('('), std::string::npos);
}

TEST(Extraction, ObjectSwitchFollowsTheOptions) {
  std::vector<std::string> mtext = {"  0", "MTEXT",     "100", "AcDbEntity",
                                    "100", "AcDbMText", "  1", "para"};
  auto d = Drawing("AC1015", Text("single") + mtext);
  // One row for each combination of flags, with the texts it must give. kOthers alone still takes
  // both the TEXT and the MTEXT.
  struct Row {
    const char* name;
    bool mtext, dtext, others;
    std::vector<std::string> want;
  } rows[] = {
      {"defaults", true, true, false, {"single", "para"}},
      {"no DTEXT", true, false, false, {"para"}},
      {"no MTEXT", false, true, false, {"single"}},
      {"only others still takes both", false, false, true, {"single", "para"}},
      {"nothing", false, false, false, {}},
  };
  for (const auto& r : rows) {
    auto e =
        Extract(d, {{Flag::kMText, r.mtext}, {Flag::kDText, r.dtext}, {Flag::kOthers, r.others}});
    // The row's name is printed with a failure so the row can be found.
    EXPECT_EQ(Texts(e.trans1), r.want) << r.name;
  }
}

// Class records name object types: with all other objects taken, a class's name ("SUN") is
// still no text, and neither is a class after a text's marker.
TEST(Extraction, ClassRecordsAreNeverText) {
  const std::vector<std::string> classes = {
      "  0", "SECTION",   "  2", "CLASSES",           "  0", "CLASS", "  1", "SUN",
      "  2", "AcDbSun",   "  3", "SCENEOE",           "  0", "CLASS", "  1", "MTEXT",
      "  2", "AcDbMText", "  3", "ObjectDBX Classes", "  0", "ENDSEC"};
  std::string d = Drawing("AC1015", Text("single"));
  std::string lines;
  for (const std::string& l : classes) lines += l + "\r\n";
  // The CLASSES section goes in right before the ENTITIES section, after HEADER, where drawings
  // hold it.
  d.insert(d.find("  0\r\nSECTION\r\n  2\r\nENTITIES"), lines);
  EXPECT_EQ(Texts(Extract(d, {{Flag::kOthers, true}}).trans1), std::vector<std::string>{"single"});
}

// Versions above AC1018 read as UTF-8, while AC1018 and below, AC2.10 included, decode by their
// $DWGCODEPAGE. \U+ escapes become characters, except one that names a line feed, which stays as
// written. A Shift-JIS trail byte equal to a backslash does not start an escape.
TEST(Extraction, DecodesByVersionAndCodePage) {
  struct Row {
    const char* name;
    std::string version, codepage, raw, want;
  } rows[] = {
      {"utf8 above 1018", "AC1021", "ANSI_1252", "Se\xC3\xB1or", "Señor"},
      {"1018 is a code-page drawing", "AC1018", "ANSI_1252", "Se\xC3\xB1or", "SeÃ±or"},
      {"Cyrillic code page", "AC1015", "ANSI_1251", "\xCF\xEE\xEB", "Пол"},
      {"escapes turn into characters", "AC1015", "ANSI_1252", "\\U+4E2D\\U+6587", "中文"},
      {"an escaped line feed stays on its line", "AC1015", "ANSI_1252", "a\\U+000Ab", "a\\U+000Ab"},
      {"Shift-JIS trail byte 5C is no backslash", "AC1015", "ANSI_932", "\x83\x5C\x83\x74\x83\x67",
       "ソフト"},
      {"AutoCAD 2 version", "AC2.10", "ANSI_1251", "\xCF", "П"},
  };
  for (const auto& r : rows) {
    auto e = Extract(Drawing(r.version, Text(r.raw), r.codepage));
    EXPECT_FALSE(e.result.failed) << r.name;
    EXPECT_EQ(Texts(e.trans1), std::vector<std::string>{r.want}) << r.name;
  }
  // Formatting runs of a UTF-8 drawing keep their multi-byte characters.
  auto e = Extract(Drawing("AC1021", MText("{\\f\xE5\xAE\x8B\xE4\xBD\x93|b0;x}")));
  // The font name inside the formatting run stays in the template as its UTF-8 characters, not as
  // separate bytes.
  EXPECT_NE(e.trans2.find("{\\f宋体|b0;##000001##}"), std::string::npos);
}

// The lines that pass through to the trans2 file are decoded in blocks where the drawing's bytes
// decode one by one, line by line elsewhere: either way each is the drawing's line as it reads,
// a lone CR and a character cut at the line's end included, and in its place among the
// template lines.
TEST(Extraction, PassThroughLinesReadAsTheDrawingsLines) {
  struct Row {
    const char* name;
    std::string version, codepage, raw, want;
  } rows[] = {
      {"a lone CR", "AC1015", "ANSI_1252", "a\rb", "a\rb"},
      {"an empty line", "AC1015", "ANSI_1252", "", " "},
      {"Cyrillic code page", "AC1015", "ANSI_1251", "\xCF\xEE\xEB", "Пол"},
      {"UTF-8 cut at the line's end", "AC1021", "ANSI_1252", "\xD0", "\xEF\xBF\xBD"},
      {"UTF-8", "AC1021", "ANSI_1252", "\xD0\x9F", "П"},
      {"Shift-JIS, a lead byte at the line's end", "AC1015", "ANSI_932", "\x83\x5C\x83",
       "ソ\x1A"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The LINE entity puts the raw value on its layer line, code 8, which is never taken as text.
    // It comes once before the TEXT and once after, so both ways of passing lines through are
    // checked around the identifier.
    const std::vector<std::string> line = {"  0", "LINE", "  8", r.raw, " 10", "0.0"};
    auto e = Extract(Drawing(r.version, line + Text("Door") + line, r.codepage));
    ASSERT_FALSE(e.result.failed);
    // An empty layer value is expected as one space, and a cut UTF-8 character as U+FFFD.
    const std::string layer = "LINE\r\n  8\r\n" + r.want + "\r\n 10\r\n0.0\r\n";
    const std::size_t first = e.trans2.find(layer);
    ASSERT_NE(first, std::string::npos) << e.trans2;
    const std::size_t token = e.trans2.find("##000001##");
    // The first copy lies before the identifier and the second after it, so each line keeps its
    // place among the template lines.
    EXPECT_LT(first, token);
    EXPECT_NE(e.trans2.find(layer, token), std::string::npos) << e.trans2;
  }
}

// Multileaders, tables and dimensions: which values the annotation choice offers, and what
// stays in the template. Every fixture is extracted once with the choice on and once with it
// off, when none of its values may be offered.
TEST(Extraction, AnnotationObjects) {
  using V = std::vector<std::string>;
  // A dimension head with its block *D1. The rows put their code-1 value between this and dim_end,
  // which holds the style name.
  const V dim = {"  0", "DIMENSION", "100", "AcDbEntity", "  2", "*D1", "100", "AcDbDimension"};
  const V dim_end = {"  3", "Standard", "100", "AcDbAlignedDimension"};
  const V mleader = {
      "  0", "MULTILEADER", "100", "AcDbEntity",  "100", "AcDbMLeader", "300", "CONTEXT_DATA{",
      "290", "1",           "304", "Leader note", "302", "LEADER{",     "304", "LEADER_LINE{",
      "305", "}",           "303", "}",           "301", "}",           "330", "2F",
      "177", "1",           "302", "Pump P-1"};
  const V style = {"  0", "MLEADERSTYLE", "100", "AcDbMLeaderStyle",
                   "300", "Default note", "  3", "Description"};
  // A table as releases before 2007 write it: each cell's text after the AcDbTable marker,
  // a long one in code-2 chunks before its code-1 end.
  const V old_table = {"  0", "ACAD_TABLE", "100", "AcDbEntity", "100", "AcDbBlockReference",
                       "  2", "*T1",        "100", "AcDbTable",  "171", "1",
                       "  2", "Long cell ", "  1", "text",       "  7", "Standard",
                       "171", "1",          "  1", "Short"};
  // A cell value of the given type, its text both under code 1 and under code 302, closed by
  // ACVALUE_END.
  auto value = [](const std::string& type, const std::string& text) {
    return V{"301", "CELL_VALUE", " 93", "2", " 90", type, "  1", text,
             " 94", "0",          "300", "",  "302", text, "304", "ACVALUE_END"};
  };
  const V new_table = V{"  0", "ACAD_TABLE", "100", "AcDbEntity", "100", "AcDbBlockReference",
                        "  2", "*T2",        "100", "AcDbTable",  "171", "1"} +
                      value("4", "Title") + value("2", "1.50");
  const V content = {"  0", "TABLECONTENT",
                     "100", "AcDbLinkedData",
                     "  1", "",
                     "100", "AcDbLinkedTableData",
                     "300", "CELL",
                     "  1", "LINKEDTABLEDATACELL_BEGIN",
                     "302", "CONTENT",
                     "  1", "CELLCONTENT_BEGIN",
                     "300", "VALUE",
                     " 93", "2",
                     " 90", "4",
                     "  1", "Body",
                     "300", "",
                     "302", "Body",
                     "304", "ACVALUE_END",
                     "309", "CELLCONTENT_END",
                     "  1", "FORMATTEDCELLCONTENT_BEGIN"};
  // Another writer's cell value: no ACVALUE_END, the cell content's end closes it.
  const V content_short = {"  0", "TABLECONTENT",
                           "100", "AcDbLinkedTableData",
                           "300", "VALUE",
                           " 90", "4",
                           "  1", "Text",
                           " 91", "0",
                           "309", "CELLCONTENT_END",
                           "  1", "FORMATTEDCELLCONTENT_BEGIN"};
  // template_line is searched for in trans2 with the choice on; an empty string is found anywhere.
  struct Row {
    const char* name;
    V entities;
    V want;
    std::string template_line;  // a trans2 fragment, when the row pins one
    bool others = false;
  } rows[] = {
      {"the measurement alone is no text", dim + V{"  1", "<>"} + dim_end, {}, "\r\n<>\r\n"},
      {"text around the measurement",
       dim + V{"  1", "Typ. <> places"} + dim_end,
       {"Typ. ", " places"},
       "\r\n##000001##<>##000002##\r\n"},
      {"measurement next to codes",
       dim + V{"  1", "\\A1;<>\\PMAX"} + dim_end,
       {"MAX"},
       "\r\n\\A1;<>\\P##000001##\r\n"},
      {"all other objects as well: still one segment per text",
       dim + V{"  1", "<> TYP"} + dim_end,
       {" TYP"},
       "\r\n<>##000001##\r\n  3\r\nStandard\r\n",
       true},
      {"multileader text and attribute value, not its style",
       mleader + style,
       {"Leader note", "Pump P-1"},
       "\r\n304\r\nLEADER_LINE{\r\n"},
      {"table cells of older releases, chunks joined",
       old_table,
       {"Long cell text", "Short"},
       "\r\n  2\r\n\r\n  1\r\n##000001##\r\n  7\r\nStandard\r\n"},
      {"cell values: the string once (its shown copy takes the same identifier), not a number's",
       new_table,
       {"Title"},
       "\r\n302\r\n1.50\r\n"},
      {"table content cells, not the names of its parts",
       content + content_short,
       {"Body", "Text"},
       "\r\n  1\r\nFORMATTEDCELLCONTENT_BEGIN\r\n"},
  };
  for (const auto& r : rows) {
    // The choice on, with kOthers as the row asks.
    auto on = Extract(Drawing("AC1021", r.entities), {{Flag::kOthers, r.others}});
    EXPECT_EQ(Texts(on.trans1), r.want) << r.name;
    EXPECT_NE(on.trans2.find(r.template_line), std::string::npos) << r.name << "\n" << on.trans2;
    // A row that needs kOthers skips the off run, since kOthers would take values of its own.
    if (r.others) continue;
    // With annotations off, no value of the fixture may become a segment.
    auto off = Extract(Drawing("AC1021", r.entities), {{Flag::kAnnotations, false}});
    EXPECT_EQ(Texts(off.trans1), V{}) << r.name;
  }
}

TEST(Extraction, Release12TextSwitchStaysOn) {
  // An AC1009 drawing: TEXT and LINE have no subclass markers. The code-1 values of both are
  // taken, and the code-3 value after "two" is not held back as a chunk.
  std::vector<std::string> r12 = {"  0", "TEXT", "  8", "0",   "  1", "one",
                                  "  0", "LINE", "  1", "two", "  3", "not held"};
  auto e = Extract(Drawing("AC1009", r12));
  EXPECT_EQ(Texts(e.trans1), (std::vector<std::string>{"one", "two"}));
  EXPECT_NE(e.trans2.find("  3\r\nnot held\r\n"), std::string::npos);
}

TEST(Extraction, TwoDrawingsNumberedAfreshAndTheOverwriteQuestion) {
  TempDir dir;
  // Two drawings in one run. An a-trans1.txt with the content "keep" already exists, so the run
  // asks once whether to overwrite.
  WriteBytes(dir / "a.dxf", Drawing("AC1015", Text("first")));
  WriteBytes(dir / "b.dxf", Drawing("AC1015", Text("second")));
  WriteBytes(dir / "a-trans1.txt", "keep");
  RecordingHost host;
  // The answer is no: a.dxf is skipped and its file keeps "keep", while b.dxf is still extracted
  // with identifiers counted from 1.
  host.answers = {false};
  auto r = ExtractText(host, {dir.str(), {"a.dxf", "b.dxf"}});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(testing::ReadBytes(dir / "a-trans1.txt"), "keep");
  EXPECT_EQ(ReadUtf16(dir / "b-trans1.txt"), "##000001##\r\nsecond\r\n");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "WARNING: One or both of the target file(s) already exist!\r\nDo you want to override "
            "the file(s)?\r\nThe translation file holds translations: it is first kept as " +
                dir / "a-trans1.previous.txt" + ".");
  EXPECT_EQ(host.boxes[0].title, "Warning - File Exists");
  EXPECT_EQ(host.boxes[0].icon, Icon::kExclamation);
  EXPECT_NE(host.log.find("Action canceled - no files were overwritten.\r\n\r\n" + dir / "b.dxf"),
            std::string::npos);

  // The answer is now yes: the old trans1 file, which holds a translation, is first kept as
  // a-trans1.previous.txt and then replaced.
  host.answers = {true};
  ExtractText(host, {dir.str(), {"a.dxf"}});
  EXPECT_EQ(ReadUtf16(dir / "a-trans1.txt"), "##000001##\r\nfirst\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "a-trans1.previous.txt"));

  // A pair as an earlier extraction left it holds no translation: the question promises no
  // copy, and none is made.
  std::filesystem::remove(dir / "a-trans1.previous.txt");
  host.answers = {true};
  ExtractText(host, {dir.str(), {"a.dxf"}});
  // One box for each of the three runs. The third asks without the sentence on keeping a copy,
  // because the pair it would replace came from the second extraction.
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[2].text,
            "WARNING: One or both of the target file(s) already exist!\r\nDo you want to override "
            "the file(s)?");
  EXPECT_FALSE(std::filesystem::exists(dir / "a-trans1.previous.txt"));
}

// An empty selection writes only the log's first line, shows one box with no title, and leaves the
// status window with its close button.
TEST(Extraction, NothingSelected) {
  RecordingHost host;
  auto r = ExtractText(host, {"/nowhere", {}});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(host.log, "Extracting Text From File:\r\n");
  EXPECT_EQ(host.events, (std::vector<std::string>{"hide close", "start", "show close", "refresh",
                                                   "hide status"}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Please select at least one file from the left-hand file list.");
  EXPECT_EQ(host.boxes[0].title, "");
}

// Identifiers are zero-padded to six digits, so 999999 is the highest. 1000000 throws Error
// instead of taking a seventh digit.
TEST(Extraction, IdentifiersHaveSixDigits) {
  EXPECT_EQ(IdentifierToken(4711), u"##004711##");
  EXPECT_EQ(IdentifierToken(999999), u"##999999##");
  EXPECT_THROW(IdentifierToken(1000000), Error);
}

}  // namespace
}  // namespace verbadraft

namespace verbadraft {
namespace {

TEST(Extraction, ATenMegabyteLineIsProcessedWhole) {
  // A line of 10 MiB plus "\Pend": a single TEXT is not split at \P, so trans1 holds it whole.
  const std::string big(10 * 1024 * 1024, 'w');
  testing::TempDir dir;
  testing::RecordingHost host;
  auto e = Extract(dir, testing::Drawing("AC1015", testing::Text(big + "\\Pend")), host);
  EXPECT_TRUE(e.result.ok());
  EXPECT_EQ(e.trans1, "##000001##\r\n" + big + "\\Pend\r\n");
  // Rebuilding from the untouched pair must give back the drawing byte for byte.
  EXPECT_EQ(ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}}).ok(), true);
  EXPECT_EQ(testing::ReadBytes(dir / "floor-trans.dxf"), testing::ReadBytes(dir / "floor.dxf"));
}

}  // namespace
}  // namespace verbadraft
