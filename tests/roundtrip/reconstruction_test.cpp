#include <gtest/gtest.h>

#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::ReadBytes;
using testing::ReadUtf16;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::WriteUtf16;
using testing::operator+;

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Rebuilds floor-trans.dxf from the given trans1 and trans2 texts; returns the drawing.
std::string Rebuild(const TempDir& dir, const std::string& trans1, const std::string& trans2,
                    RecordingHost& host) {
  WriteUtf16(dir / "floor-trans1.txt", trans1);
  WriteUtf16(dir / "floor-trans2.txt", trans2);
  ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
  return ReadBytes(dir / "floor-trans.dxf");
}

std::string Rebuild(const std::string& trans1, const std::string& trans2,
                    const std::string& font = "") {
  TempDir dir;
  RecordingHost host;
  host.flags[Flag::kReplaceFont] = true;
  host.font = font;
  return Rebuild(dir, trans1, trans2, host);
}

TEST(Reconstruction, UnchangedTranslationGivesTheDrawingBack) {
  TempDir dir;
  const std::string original =
      Drawing("AC1015", Text("Main Hall") + Text("{\\fArial|b1;Gen}\\Pnotes") + Text("Caf\xE9") +
                            std::vector<std::string>{"999", ""});
  WriteBytes(dir / "floor.dxf", original);
  RecordingHost host;
  ExtractText(host, {dir.str(), {"floor.dxf"}});
  auto r = ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), original);
  EXPECT_FALSE(std::filesystem::exists(dir / "floor-trans.bak"));
  const std::string base = dir / "floor-trans";
  EXPECT_EQ(host.log, "Joining DXF From Files:\r\n" + base + "1.txt\r\n" + base +
                          "2.txt\r\nTarget file:\r\n" + base +
                          ".dxf - Use this with AutoCAD or Compatible Software to finalize "
                          "editing\r\nDXF File successfully created!\r\n\r\n");
}

// Drawings that are odd but readable: an untouched pair gives each back (less a large tail
// after its end), and only the texts of its objects go to the translator.
TEST(Reconstruction, UnusualDrawingsComeBackWhole) {
  const std::string nul("ab\0cd", 5);
  // A header value "TEXT" turns a release-12 drawing's switch on before $ACADVER.
  const std::string r12_header =
      Join({"  0", "SECTION",      "  2", "HEADER",    "  9", "$CLAYER", "  8", "TEXT",
            "  9", "$ACADVER",     "  1", "AC1009",    "  9", "$MENU",   "  1", "acad",
            "  9", "$DWGCODEPAGE", "  3", "ANSI_1251", "  0", "ENDSEC",  "  0", "SECTION",
            "  2", "ENTITIES",     "  0", "TEXT",      "  8", "0",       "  1", "one",
            "  0", "ENDSEC",       "  0", "EOF"});
  // A NUL byte in the first 4 KB marks a binary file; further on it is part of its line.
  const std::vector<std::string> pad = {"999", std::string(4096, '-')};
  const std::string drawing = Drawing("AC1021", Text("x"));
  const std::string big_tail = "  0\r\nTEXT\r\n  1\r\n" + std::string(5000, '\xFF') + "\r\n";
  struct Row {
    const char* name;
    std::string drawing;
    std::string trans1;        // UTF-8
    std::string rebuilt = "";  // empty: the drawing itself
    std::string log = "";      // a piece of the StatusLog
  } rows[] = {
      {"NUL in a UTF-8 text", Drawing("AC1021", pad + Text(nul)), "##000001##\r\n" + nul + "\r\n"},
      {"NUL in a code-page text", Drawing("AC1015", pad + Text(nul)),
       "##000001##\r\n" + nul + "\r\n"},
      {"NUL in a group-code line",
       Drawing("AC1021", pad + Text("x") + std::vector<std::string>{std::string("  1\0", 4), "y"}),
       "##000001##\r\nx\r\n"},
      {"end-of-file byte after the end", drawing + "  1\r\nafter the end\r\n\x1A\r\n",
       "##000001##\r\nx\r\n"},
      {"large tail after the end", drawing + big_tail, "##000001##\r\nx\r\n", drawing,
       "The drawing ends on line 40 (0/EOF); the 5018 bytes after it are left out"},
      {"header values of a release-12 drawing", r12_header, "##000001##\r\none\r\n"},
  };
  for (const auto& r : rows) {
    TempDir dir;
    WriteBytes(dir / "floor.dxf", r.drawing);
    RecordingHost host;
    EXPECT_TRUE(ExtractText(host, {dir.str(), {"floor.dxf"}}).ok()) << r.name;
    EXPECT_EQ(ReadUtf16(dir / "floor-trans1.txt"), r.trans1) << r.name;
    EXPECT_NE(host.log.find(r.log), std::string::npos) << r.name << ": " << host.log;
    EXPECT_TRUE(ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}}).ok()) << r.name;
    EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), r.rebuilt.empty() ? r.drawing : r.rebuilt)
        << r.name;
  }
}

TEST(Reconstruction, TranslationsAreEncodedForTheDrawing) {
  struct Row {
    const char* name;
    std::string version, codepage, translation, want;
  } rows[] = {
      {"utf8 drawing keeps Latin-1, escapes the rest", "AC1021", "ANSI_1252", "Café 中",
       "Caf\xC3\xA9 \\U+4E2D"},
      {"1252 drawing", "AC1015", "ANSI_1252", "Café 中", "Caf\xE9 \\U+4E2D"},
      {"é in a Cyrillic drawing is escaped", "AC1015", "ANSI_1251", "é Ж", "\\U+00E9 \\U+0416"},
      {"C1 control that 1252 lacks", "AC1015", "ANSI_1252", "\xC2\x80", "\\U+0080"},
  };
  for (const auto& r : rows) {
    TempDir dir;
    WriteBytes(dir / "floor.dxf", Drawing(r.version, Text("x"), r.codepage));
    RecordingHost host;
    ExtractText(host, {dir.str(), {"floor.dxf"}});
    WriteUtf16(dir / "floor-trans1.txt", "##000001##\r\n" + r.translation + "\r\n");
    ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_NE(ReadBytes(dir / "floor-trans.dxf").find("  1\r\n" + r.want + "\r\n"),
              std::string::npos)
        << r.name;
  }
}

TEST(Reconstruction, FontReplacement) {
  struct Row {
    const char* name;
    std::string trans2, font, want;
  } rows[] = {
      {"a code before the first token keeps its font", "{\\fArial|b1|i0|c0|p34;##000001##}",
       "SimSun", "{\\fArial|b1|i0|c0|p34;T1}"},
      {"after the first token", "##000001##{\\fArial|b0;##000002##}", "SimSun",
       "T1{\\fSimSun|b0;T2}"},
      {"ended by a semicolon", "##000001##\\fTimes;x", "SimSun", "T1\\fSimSun;x"},
      {"capital F is left alone", "##000001##\\FTimes;x", "SimSun", "T1\\FTimes;x"},
      {"an empty name eats up to the next terminator", "##000001##\\f;ab|c", "SimSun",
       "T1\\fSimSun|c"},
      {"no font name, nothing replaced", "##000001##{\\fArial|b0;##000002##}", "",
       "T1{\\fArial|b0;T2}"},
      {"a name the code page lacks is escaped", "##000001##\\fArial;", "宋体",
       "T1\\f\\U+5B8B\\U+4F53;"},
  };
  for (const auto& r : rows) {
    std::string out =
        Rebuild("##000001##\r\nT1\r\n##000002##\r\nT2\r\n", r.trans2 + "\r\n", r.font);
    EXPECT_EQ(out, r.want + "\r\n") << r.name;
  }
  // The counter runs on across lines: an unended name is still dropped on the next line.
  EXPECT_EQ(Rebuild("##000001##\r\nT1\r\n##000002##\r\nT2\r\n",
                    "##000001##\\fAri\r\n##000002##al;x\r\n", "SimSun"),
            "T1\\fSimSun\r\nT2;x\r\n");
}

TEST(Reconstruction, IdentifierLookupIsOneForwardSweep) {
  const std::string trans2 = "##000001##|##000002##|##000003##\r\n";
  struct Row {
    const char* name;
    std::string trans1, want;
    std::vector<std::string> missing;
  } rows[] = {
      {"extra lines are passed over",
       "title\r\n\r\n##000001##\r\na\r\n##000002##(1,2)\r\nb\r\n"
       "noise\r\n##000003##\r\nc\r\n",
       "a|b|c",
       {}},
      {"a split translation keeps its first line",
       "##000001##\r\na\r\nstill a\r\n##000002##\r\nb\r\n##000003##\r\nc\r\n",
       "a|b|c",
       {}},
      {"a token whose line stands earlier is not found",
       "##000002##\r\nb\r\n##000001##\r\na\r\n##000003##\r\nc\r\n",
       "a||",
       {"000002", "000003"}},
      {"missing pairs", "##000001##\r\na\r\n", "a||", {"000002", "000003"}},
      {"lf line ends", "##000001##\na\n##000002##\nb\n##000003##\nc\n", "a|b|c", {}},
  };
  for (const auto& r : rows) {
    TempDir dir;
    RecordingHost host;
    std::string out = Rebuild(dir, r.trans1, trans2, host);
    EXPECT_EQ(out, r.want + "\r\n") << r.name;
    std::vector<std::string> boxes;
    for (const auto& b : host.boxes) boxes.push_back(b.text);
    std::vector<std::string> want;
    for (const auto& id : r.missing)
      want.push_back("Error in file: wrong structure or corrupted identifier ##" + id + "##");
    EXPECT_EQ(boxes, want) << r.name;
    EXPECT_NE(host.log.find("DXF File successfully created!"), std::string::npos) << r.name;
  }
}

TEST(Reconstruction, ParagraphTextsAndTableCellsAreCutIntoChunks) {
  const std::string a254(254, 'a'), b254(254, 'b'), c92(92, 'c');
  const std::string a250(250, 'a'), b250(250, 'b');
  auto mtext = [](const std::string& value) {
    return Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  1", value});
  };
  auto table = [](const std::vector<std::string>& cells) {
    return Join(std::vector<std::string>{"  0", "ACAD_TABLE", "100", "AcDbBlockReference", "  2",
                                         "*T1", "100", "AcDbTable", "171", "1"} +
                cells);
  };
  struct Row {
    const char* name;
    std::string trans2, want;
  } rows[] = {
      {"600 characters", mtext(a254 + b254 + c92),
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3", a254, "  3", b254,
             "  1", c92})},
      {"508 characters", mtext(a254 + b254),
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3", a254, "  3", b254,
             "  1", ""})},
      {"254 characters", mtext(a254), mtext(a254)},
      {"OPEN: is never cut", mtext("OPEN:" + a254 + b254), mtext("OPEN:" + a254 + b254)},
      {"a single-line text is never cut",
       Join({"  0", "TEXT", "100", "AcDbEntity", "100", "AcDbText", "  1", a254 + b254}),
       Join({"  0", "TEXT", "100", "AcDbEntity", "100", "AcDbText", "  1", a254 + b254})},
      {"bare group codes keep their padding",
       Join({"0", "MTEXT", "100", "AcDbMText", "1", a254 + "x"}),
       Join({"0", "MTEXT", "100", "AcDbMText", "3", a254, "1", "x"})},
      {"code-3 values of spaces come back empty", Join({"  3", "   ", "  3", " x "}),
       Join({"  3", "", "  3", " x "})},
      {"a table cell of 600 characters", table({"  1", a250 + b250 + c92}),
       table({"  2", a250, "  2", b250, "  1", c92})},
      {"a table cell of 250 characters", table({"  1", a250}), table({"  1", a250})},
      {"a cell value is left whole",
       table({"301", "CELL_VALUE", " 90", "4", "  1", a250 + b250, "302", a250 + b250, "304",
              "ACVALUE_END"}),
       table({"301", "CELL_VALUE", " 90", "4", "  1", a250 + b250, "302", a250 + b250, "304",
              "ACVALUE_END"})},
      {"a multileader text is left whole",
       Join({"  0", "MULTILEADER", "100", "AcDbMLeader", "304", a254 + b254}),
       Join({"  0", "MULTILEADER", "100", "AcDbMLeader", "304", a254 + b254})},
  };
  for (const auto& r : rows) EXPECT_EQ(Rebuild("", r.trans2), r.want) << r.name;
}

TEST(Reconstruction, OneSpaceLinesComeBackEmpty) {
  EXPECT_EQ(Rebuild("", Join({"999", " ", "999", "  "})), Join({"999", "", "999", "  "}));
}

TEST(Reconstruction, OverwriteQuestionAndNothingSelected) {
  TempDir dir;
  WriteUtf16(dir / "a-trans1.txt", "");
  WriteUtf16(dir / "a-trans2.txt", "  0\r\nEOF\r\n");
  WriteUtf16(dir / "b-trans1.txt", "");
  WriteUtf16(dir / "b-trans2.txt", "  0\r\nEOF\r\n");
  WriteBytes(dir / "a-trans.dxf", "keep");
  RecordingHost host;
  host.answers = {false};
  auto r = ReconstructDxf(host, {dir.str(), {"a-trans1.txt", "b-trans1.txt"}});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(ReadBytes(dir / "a-trans.dxf"), "keep");
  EXPECT_EQ(ReadBytes(dir / "b-trans.dxf"), "  0\r\nEOF\r\n");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "WARNING: Target file already exist!\r\nDo you want to override it?");
  EXPECT_EQ(host.boxes[0].title, "Warning - File Exists");
  EXPECT_NE(host.log.find("Action canceled - File was not overwritten.\r\n\r\n"),
            std::string::npos);

  RecordingHost none;
  EXPECT_FALSE(ReconstructDxf(none, {dir.str(), {}}).ok());
  EXPECT_EQ(none.log, "Joining DXF From Files:\r\n");
  ASSERT_EQ(none.boxes.size(), 1u);
  EXPECT_EQ(none.boxes[0].text, "Please select at least one file from the right-hand file list.");
}

TEST(Reconstruction, NamesAreCutFiveCharactersFromTheSelectedName) {
  TempDir dir;
  WriteUtf16(dir / "floor.txt", "");
  WriteUtf16(dir / "floo2.txt", "  0\r\nEOF\r\n");
  RecordingHost host;
  EXPECT_TRUE(ReconstructDxf(host, {dir.str(), {"floor.txt"}}).ok());
  EXPECT_EQ(ReadBytes(dir / "floo.dxf"), "  0\r\nEOF\r\n");
}

}  // namespace
}  // namespace verbadraft
