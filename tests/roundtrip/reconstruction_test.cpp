#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codec/utf8.h"
#include "roundtrip/drawings.h"
#include "roundtrip/rebuilds.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::Header;
using testing::Join;
using testing::kEof;
using testing::ReadBytes;
using testing::ReadUtf16;
using testing::Rebuild;
using testing::RebuildBelow;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::WriteUtf16;
using testing::operator+;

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
  const std::string nul("ab\0cd", 5), escaped = "ab\\U+0000cd";
  // A header value "TEXT" turns a release-12 drawing's switch on before $ACADVER.
  const std::string r12_header =
      Join({"  0", "SECTION",      "  2", "HEADER",    "  9", "$CLAYER", "  8", "TEXT",
            "  9", "$ACADVER",     "  1", "AC1009",    "  9", "$MENU",   "  1", "acad",
            "  9", "$DWGCODEPAGE", "  3", "ANSI_1251", "  0", "ENDSEC",  "  0", "SECTION",
            "  2", "ENTITIES",     "  0", "TEXT",      "  8", "0",       "  1", "one",
            "  0", "ENDSEC",       "  0", "EOF"});
  // Past the first 4 KB no line is looked at for NUL bytes before the scan reads it.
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
      // A NUL character of a text reaches the translator, and the drawing again, as its escape.
      {"NUL in a UTF-8 text", Drawing("AC1021", pad + Text(nul)),
       "##000001##\r\n" + escaped + "\r\n", Drawing("AC1021", pad + Text(escaped))},
      {"NUL in a code-page text", Drawing("AC1015", pad + Text(nul)),
       "##000001##\r\n" + escaped + "\r\n", Drawing("AC1015", pad + Text(escaped))},
      {"NUL in a group-code line",
       Drawing("AC1021", pad + Text("x") + std::vector<std::string>{std::string("  1\0", 4), "y"}),
       "##000001##\r\nx\r\n"},
      {"end-of-file byte after the end", drawing + "  1\r\nafter the end\r\n\x1A\r\n",
       "##000001##\r\nx\r\n"},
      // Found by the round-trip fuzz target: a NUL of the tail, brought into the first 4 KB by
      // a rebuild, had its drawing refused as binary data.
      {"NUL in a small tail after a short drawing",
       drawing + std::string("\r\nafter\0the end\r\n", 17), "##000001##\r\nx\r\n"},
      {"large tail after the end", drawing + big_tail, "##000001##\r\nx\r\n", drawing,
       "The drawing ends on line 40 (0/EOF); the 5018 bytes after it are left out"},
      {"header values of a release-12 drawing", r12_header, "##000001##\r\none\r\n"},
      // Found by the round-trip fuzz target: a name, or a value of an object whose texts are
      // not taken, that read as an identifier took a translation's place, or failed the rebuild
      // as a corrupted identifier.
      {"values that read as identifiers",
       Drawing("AC1021", {"  0", "TEXT", "  8", "##000001##", "  1", "x", "  0", "BLOCK", "  2",
                          "##1x###x##", "  0", "LINE", "100", "AcDbLine", "  1", "a ##3####### b"}),
       "##000001##\r\nx\r\n"},
      // Found by the round-trip fuzz target: a chunk that read as a subclass marker turned the
      // paragraph text's later chunks into other values, until the rebuild cut them afresh.
      {"a chunk that reads as a subclass marker",
       Drawing("AC1021", {"  0", "MTEXT", "100", "AcDbMText", "  3", "AcDbVariableDictionary",
                          "350", "55", "  3", "DWGPROPS", "  1", "_"}),
       "##000001##\r\nAcDbVariableDictionaryDWGPROPS_\r\n",
       Drawing("AC1021", {"  0", "MTEXT", "100", "AcDbMText", "350", "55", "  1",
                          "AcDbVariableDictionaryDWGPROPS_"})},
      // The header scan takes the version wherever $ACADVER stands; so does the rebuild.
      {"version variable outside a header section",
       Join({"  0",      "SECTION", "  2",  "ENTITIES", "  0",    "TEXT", "100",
             "AcDbText", "  1",     "kept", "  2",      "HEADER", "  9",  "$ACADVER",
             "  1",      "AC1015",  "  0",  "ENDSEC",   "  0",    "EOF"}),
       "##000001##\r\nkept\r\n"},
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
    bool escape;
    std::string version, codepage, translation, want;
  } rows[] = {
      {"utf8 drawing holds every character", false, "AC1021", "ANSI_1252", "Café 中 😀",
       "Caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      {"1252 drawing escapes what it lacks", false, "AC1015", "ANSI_1252", "Café 中",
       "Caf\xE9 \\U+4E2D"},
      {"1251 drawing writes Cyrillic as bytes, escapes é", false, "AC1015", "ANSI_1251", "é Ж",
       "\\U+00E9 \xC6"},
      {"936 drawing writes Chinese as its bytes", false, "AC1015", "ANSI_936", "中 ع",
       "\xD6\xD0 \\U+0639"},
      {"C1 control that 1252 lacks", false, "AC1015", "ANSI_1252", "\xC2\x80", "\\U+0080"},
      {"escape: utf8 keeps Latin-1, escapes the rest", true, "AC1021", "ANSI_1252", "Café 中 😀",
       "Caf\xC3\xA9 \\U+4E2D \\U+D83D\\U+DE00"},
      {"escape: 1251 escapes Cyrillic too", true, "AC1015", "ANSI_1251", "é Ж",
       "\\U+00E9 \\U+0416"},
  };
  for (const auto& r : rows) {
    TempDir dir;
    WriteBytes(dir / "floor.dxf", Drawing(r.version, Text("x"), r.codepage));
    RecordingHost host;
    ExtractText(host, {dir.str(), {"floor.dxf"}});
    WriteUtf16(dir / "floor-trans1.txt", "##000001##\r\n" + r.translation + "\r\n");
    host.flags[Flag::kEscapeAbove255] = r.escape;
    ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_NE(ReadBytes(dir / "floor-trans.dxf").find("  1\r\n" + r.want + "\r\n"),
              std::string::npos)
        << r.name;
  }
}

TEST(Reconstruction, LinesNobodyTranslatedKeepTheirBytes) {
  // A Cyrillic layer name in the drawing's code page, an escape its CAD program wrote, and a
  // UTF-8 name in a newer drawing: without --escape each comes back as it stood.
  struct Row {
    const char* name;
    bool escape;
    std::string version, codepage, line, want;
  } rows[] = {
      {"1251 layer name", false, "AC1015", "ANSI_1251", "\xD1\xEB\xEE\xE9", "\xD1\xEB\xEE\xE9"},
      {"an escape the drawing holds", false, "AC1015", "ANSI_1252", "\\U+4E2D", "\\U+4E2D"},
      {"utf8 name", false, "AC1021", "ANSI_1252", "\xE6\x88\xBF\xE9\x97\xB4",
       "\xE6\x88\xBF\xE9\x97\xB4"},
      {"escape: 1251 layer name", true, "AC1015", "ANSI_1251", "\xD1\xEB\xEE\xE9",
       "\\U+0421\\U+043B\\U+043E\\U+0439"},
      {"escape: utf8 name", true, "AC1021", "ANSI_1252", "\xE6\x88\xBF\xE9\x97\xB4",
       "\\U+623F\\U+95F4"},
  };
  for (const auto& r : rows) {
    TempDir dir;
    const std::string original = Drawing(r.version, {"  8", r.line}, r.codepage);
    WriteBytes(dir / "floor.dxf", original);
    RecordingHost host;
    ExtractText(host, {dir.str(), {"floor.dxf"}});
    host.flags[Flag::kEscapeAbove255] = r.escape;
    ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    std::string want = original;
    want.replace(want.find(r.line), r.line.size(), r.want);
    EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), want) << r.name;
  }
}
TEST(Reconstruction, IdentifiersAreLookedUpByNumber) {
  const std::string trans2 = "  1\r\n##000001##|##000002##|##000003##\r\n" + kEof;
  const std::string left_out =
      " is neither an identifier line nor the text line right after one; it was left out";
  struct Row {
    const char* name;
    std::string trans1, want;
    std::vector<std::string> missing, notes;
  } rows[] = {
      {"a title, blank lines and noise are told, every pair is placed",
       "title\r\n\r\n##000001##\r\na\r\n##000002##(1,2)\r\nb\r\n"
       "noise\r\n##000003##\r\nc\r\n",
       "a|b|c",
       {},
       {"line 1: \"title\"" + left_out, "line 2: a blank line was skipped",
        "line 7: \"noise\"" + left_out}},
      {"a split translation keeps its first line and tells of the second",
       "##000001##\r\na\r\nstill a\r\n##000002##\r\nb\r\n##000003##\r\nc\r\n",
       "a|b|c",
       {},
       {"line 3: \"still a\"" + left_out}},
      {"swapped pairs are both placed",
       "##000002##\r\nb\r\n##000001##\r\na\r\n##000003##\r\nc\r\n",
       "a|b|c",
       {},
       {}},
      {"missing pairs", "##000001##\r\na\r\n", "a||", {"000002", "000003"}, {}},
      {"lf line ends", "##000001##\na\n##000002##\nb\n##000003##\nc\n", "a|b|c", {}, {}},
      {"a deleted identifier line costs its own segment",
       "##000001##\r\na\r\nb\r\n##000003##\r\nc\r\n",
       "a||c",
       {"000002"},
       {"line 3: \"b\"" + left_out}},
      {"a space inside an identifier",
       "##000001##\r\na\r\n##000 002##\r\nb\r\n##000003##\r\nc\r\n",
       "a||c",
       {"000002"},
       {"line 3: \"##000 002##\"" + left_out, "line 4: \"b\"" + left_out}},
      {"a full-width digit",
       "##000001##\r\na\r\n##００００02##\r\nb\r\n##000003##\r\nc\r\n",
       "a||c",
       {"000002"},
       {"line 3: \"##００００02##\"" + left_out, "line 4: \"b\"" + left_out}},
      {"an identifier given twice: the first one counts",
       "##000001##\r\na\r\n##000002##\r\nb\r\n##000002##\r\nB\r\n##000003##\r\nc\r\n",
       "a|b|c",
       {},
       {"line 5: identifier ##000002## was given before, on line 3; the text after this one was "
        "left out"}},
      {"the file ends on an identifier line",
       "##000001##\r\na\r\n##000002##\r\nb\r\n##000003##\r\n",
       "a|b|",
       {"000003"},
       {"line 5: the file ends on this identifier line; its text line is missing"}},
      {"an identifier the drawing lacks",
       "##000001##\r\na\r\n##000002##\r\nb\r\n##000003##\r\nc\r\n##000004##\r\nd\r\n",
       "a|b|c",
       {},
       {"line 7: identifier ##000004## stands nowhere in the trans2 file; its text was left "
        "out"}},
      {"a text line that looks like an identifier line is a text",
       "##000001##\r\n##000002##\r\n##000002##\r\nb\r\n##000003##\r\nc\r\n",
       "##000002##|b|c",
       {},
       {}},
  };
  for (const auto& r : rows) {
    TempDir dir;
    RecordingHost host;
    WriteUtf16(dir / "floor-trans1.txt", r.trans1);
    WriteUtf16(dir / "floor-trans2.txt", trans2);
    auto result = ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), "  1\r\n" + r.want + "\r\n" + kEof) << r.name;
    // Each missing translation is a note with its identifier; without the drawing beside the
    // pair there is no source text to keep.
    std::vector<std::string> missing;
    for (std::size_t at = 0;
         (at = host.notes.find("Missing translation ##", at)) != std::string::npos; at += 10)
      missing.push_back(host.notes.substr(at + 22, 6));
    EXPECT_EQ(missing, r.missing) << r.name;
    if (!r.missing.empty()) {
      EXPECT_NE(host.notes.find("no source text (the drawing " + dir / "floor.dxf" +
                                " is not beside the translation file); the text was left out"),
                std::string::npos)
          << r.name << ": " << host.notes;
    }
    std::vector<std::string> notes;
    const std::string prefix = "floor-trans1.txt, ";
    for (std::size_t at = 0; (at = host.log.find(prefix, at)) != std::string::npos;) {
      const std::size_t end = host.log.find("\r\n", at);
      notes.push_back(host.log.substr(at + prefix.size(), end - at - prefix.size()));
      at = end;
    }
    EXPECT_EQ(notes, r.notes) << r.name;
    // Blank lines lose nothing; every other note and every missing identifier is a problem of
    // the drawing, told in place of the success line and in one box, and fails the exit status.
    const bool lost = !r.missing.empty() ||
                      std::any_of(r.notes.begin(), r.notes.end(),
                                  [](auto& n) { return n.find("left out") != std::string::npos; });
    EXPECT_EQ(host.log.find("DXF File successfully created!") != std::string::npos, !lost)
        << r.name;
    EXPECT_EQ(host.log.find("DXF File created with") != std::string::npos, lost) << r.name;
    ASSERT_EQ(host.boxes.size(), lost ? 1u : 0u) << r.name;
    if (lost) {
      EXPECT_NE(host.boxes[0].text.find(dir / "floor-trans.dxf was created with"),
                std::string::npos)
          << r.name;
    }
    EXPECT_EQ(result.ok(), !lost) << r.name;
  }
}

// A CAT tool or editor may save the trans1 file in another Unicode encoding; the drawing comes
// out the same.
TEST(Reconstruction, TranslationFileIsReadInTheEncodingItWasSavedIn) {
  TempDir dir;
  WriteBytes(dir / "floor.dxf",
             Drawing("AC1021", Text("Main Hall") + Text("Kitchen") + Text("Hall")));
  RecordingHost host;
  ExtractText(host, {dir.str(), {"floor.dxf"}});
  // Many U+4E00, whose little-endian bytes 00 4E put NULs where big-endian text has them.
  std::string many;
  for (int i = 0; i < 80; ++i) many += "一";
  const std::u16string text = utf8::Decode("##000001##\r\nGroße Halle 𝄞\r\n##000002##\r\n" + many +
                                           "\r\n##000003##\r\nЗал\r\n");
  auto utf16 = [&](bool big_endian, bool mark) {
    std::string b;
    for (char16_t c : (mark ? u"\uFEFF" : u"") + text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      b += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return b;
  };
  const std::string utf8 = utf8::Encode(text);
  WriteBytes(dir / "floor-trans1.txt", utf16(false, true));
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}}).ok());
  const std::string want = ReadBytes(dir / "floor-trans.dxf");
  ASSERT_NE(want.find("Gro\xC3\x9F"), std::string::npos);
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"UTF-16LE without its mark", utf16(false, false)},
      {"UTF-16BE with its mark", utf16(true, true)},
      {"UTF-16BE without its mark", utf16(true, false)},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-8 without a mark", utf8},
  };
  for (const auto& r : rows) {
    std::filesystem::remove(dir / "floor-trans.dxf");
    WriteBytes(dir / "floor-trans1.txt", r.bytes);
    RecordingHost again;
    EXPECT_TRUE(ReconstructDxf(again, {dir.str(), {"floor-trans1.txt"}}).ok()) << r.name;
    EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), want) << r.name;
    EXPECT_TRUE(again.boxes.empty()) << r.name;
  }
}

// What may end a drawing: its EOF group with a small tail after it, or a closed section.
TEST(Reconstruction, DrawingEndsThatAreAccepted) {
  const std::string head = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n";
  for (const std::string& trans2 : std::vector<std::string>{
           head + "  0\r\nEOF\r\n\x1A\r\n",
           head + "  0\r\nEOF\r\n" + std::string(4094, 'x') + "\r\n", head, "  0\r\nEOF \r\n"}) {
    TempDir dir;
    WriteUtf16(dir / "floor-trans1.txt", "");
    WriteUtf16(dir / "floor-trans2.txt", trans2);
    RecordingHost host;
    EXPECT_TRUE(ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}}).ok()) << trans2;
    EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), trans2);
  }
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

TEST(Reconstruction, ANameWithoutThePairEndingIsRefused) {
  // Cutting five characters from "floor.txt" would name floo2.txt and floo.dxf.
  TempDir dir;
  WriteUtf16(dir / "floor.txt", "");
  WriteUtf16(dir / "floo2.txt", "  0\r\nEOF\r\n");
  WriteBytes(dir / "floo.dxf", "a drawing of the user's");
  RecordingHost host;
  auto r = ReconstructDxf(host, {dir.str(), {"floor.txt"}});
  EXPECT_TRUE(r.failed);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("does not end in \"-trans1.txt\" or \"-trans1.xlf\""),
            std::string::npos)
      << host.boxes[0].text;
  EXPECT_NE(host.boxes[0].text.find(dir / "floor.txt"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "floo.dxf"), "a drawing of the user's");
}

}  // namespace
}  // namespace verbadraft
