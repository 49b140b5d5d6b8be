// The font replacements of a rebuild: the "\\f" codes of the translated texts and the fonts of
// their text styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roundtrip/drawings.h"
#include "roundtrip/rebuilds.h"

namespace verbadraft {
namespace {

using testing::Header;
using testing::Join;
using testing::kEof;
using testing::Rebuild;
using testing::RebuildBelow;
using testing::RecordingHost;
using testing::operator+;

// Each row rebuilds one trans2 line: its tokens become T1 and T2, and the name of each lowercase
// "\f" code, which ends at ";", "|" or a backslash, becomes the font. The rows show that "\F", a
// code opened by an escaped backslash, an empty font and a line without a token are all left as
// they stood.
TEST(Reconstruction, FontReplacement) {
  // Each row has the case's label, the trans2 line, the font (empty means no replacement) and the
  // line the rebuild must give.
  struct Row {
    const char* name;
    std::string trans2, font, want;
  } rows[] = {
      {"a leading code is replaced too", "{\\fArial|b1|i0|c0|p34;##000001##}", "SimSun",
       "{\\fSimSun|b1|i0|c0|p34;T1}"},
      {"after the first token", "##000001##{\\fArial|b0;##000002##}", "SimSun",
       "T1{\\fSimSun|b0;T2}"},
      {"every code of the line", "\\fA;##000001##\\fB|b0;x\\fC;##000002##", "SimSun",
       "\\fSimSun;T1\\fSimSun|b0;x\\fSimSun;T2"},
      {"ended by a backslash", "##000001##\\fTimes\\P", "SimSun", "T1\\fSimSun\\P"},
      {"capital F is left alone", "##000001##\\FTimes;x", "SimSun", "T1\\FTimes;x"},
      {"an escaped backslash opens no code", "##000001##\\\\fTimes;", "SimSun", "T1\\\\fTimes;"},
      {"an empty old name gets the new one", "##000001##\\f;ab|c", "SimSun", "T1\\fSimSun;ab|c"},
      {"no font name, nothing replaced", "##000001##{\\fArial|b0;##000002##}", "",
       "T1{\\fArial|b0;T2}"},
      {"a name the code page lacks is escaped", "##000001##\\fArial;", "宋体",
       "T1\\f\\U+5B8B\\U+4F53;"},
      {"a line without a token is untouched", "{\\fArial|b0;x}", "SimSun", "{\\fArial|b0;x}"},
  };
  for (const auto& r : rows) {
    // The trans1 text maps ##000001## to T1 and ##000002## to T2, and "  1" puts the row's line
    // under a text group; this Rebuild overload turns kReplaceFont on with r.font.
    std::string out =
        Rebuild("##000001##\r\nT1\r\n##000002##\r\nT2\r\n", "  1\r\n" + r.trans2 + "\r\n", r.font);
    // Rebuild has cut the EOF group off, so the result is exactly the group code line plus the
    // rebuilt line.
    EXPECT_EQ(out, "  1\r\n" + r.want + "\r\n") << r.name;
  }
  // A name left open at the end of a line ends there: the next line keeps all its text.
  EXPECT_EQ(Rebuild("##000001##\r\nT1\r\n##000002##\r\nT2\r\n",
                    "  1\r\n##000001##\\fAri\r\n  1\r\n##000002##al;x\r\n", "SimSun"),
            "  1\r\nT1\\fSimSun\r\n  1\r\nT2al;x\r\n");
}

// A replaced code's charset follows the letters of the translation that fills it, so "Дверь" turns
// c161 into c204; "12.5" has no letter and keeps c161.
TEST(Reconstruction, ReplacedFontCodesTakeTheCharsetOfTheTranslation) {
  struct Row {
    const char* translation;
    const char* charset;  // the parameter the code ends up with
  } rows[] = {
      {"中文", "|c134|"}, {"Дверь", "|c204|"}, {"Πόρτα", "|c161|"},
      {"Żółw", "|c238|"}, {"Işık", "|c162|"},  {"ドア", "|c128|"},
      {"문", "|c129|"},   {"Door", "|c0|"},    {"12.5", "|c161|"},  // no letter: the charset stays
  };
  for (const auto& r : rows) {
    // The code's b1, i0 and p34 must come through unchanged; only the name and the c parameter may
    // change.
    const std::string out = Rebuild("##000001##\r\n" + std::string(r.translation) + "\r\n",
                                    "  1\r\n{\\fArial|b1|i0|c161|p34;##000001##}\r\n", "SimSun");
    // The check is a find of the code alone, because the translation after it may come out as
    // bytes or as \U+ escapes.
    EXPECT_NE(out.find(std::string("{\\fSimSun|b1|i0") + r.charset + "p34;"), std::string::npos)
        << r.translation << ": " << out;
  }
  // Without a replaced font the charset is left as it was.
  EXPECT_EQ(Rebuild("##000001##\r\nДверь\r\n", "  1\r\n\\fArial|c0;##000001##\r\n", ""),
            "  1\r\n\\fArial|c0;\\U+0414\\U+0432\\U+0435\\U+0440\\U+044C\r\n");
}

// The new font name is encoded like a translation: AC1021 writes UTF-8 unless kEscapeAbove255 is
// set, ANSI_936 writes its own bytes, and ANSI_1252 writes one \U+ escape for each character.
TEST(Reconstruction, FontNameIsEncodedForTheDrawing) {
  struct Row {
    const char* name;
    std::string version, codepage;
    bool escape;
    std::string want;
  } rows[] = {
      {"utf8", "AC1021", "ANSI_1252", false, "\xE5\xAE\x8B\xE4\xBD\x93"},
      {"utf8 with --escape", "AC1021", "ANSI_1252", true, "\\U+5B8B\\U+4F53"},
      {"936 holds it", "AC1015", "ANSI_936", false, "\xCB\xCE\xCC\xE5"},
      {"1252 escapes it", "AC1015", "ANSI_1252", false, "\\U+5B8B\\U+4F53"},
  };
  for (const auto& r : rows) {
    // The host is built here because RebuildBelow, unlike the three-argument Rebuild, sets no
    // flags and no font.
    RecordingHost host;
    host.flags[Flag::kReplaceFont] = true;
    host.flags[Flag::kEscapeAbove255] = r.escape;
    host.font = "宋体";
    // RebuildBelow puts the header first so the rebuild knows the version and code page, and it
    // returns only what stands between the header and the EOF group.
    EXPECT_EQ(RebuildBelow(Header(r.version, r.codepage), "##000001##\r\nT1\r\n",
                           "  1\r\n{\\fArial;##000001##}\r\n", host),
              "  1\r\n{\\f" + r.want + ";T1}\r\n")
        << r.name;
  }
}

// The STYLE entries of the styles used by translated texts get the new font; the Notes style stays
// as it was, because its text "plain" has no identifier and so is not translated.
TEST(Reconstruction, StyleFontReplacesTheFontsOfTranslatedTextsStyles) {
  // A STYLE entry; family, when given, is the TrueType family name of its ACAD extended data.
  auto style = [](const std::string& name, const std::string& font, const std::string& big,
                  const char* family = nullptr) {
    // Group codes 2, 70, 3 and 4 hold the style's name, flags, primary font file and big font.
    std::vector<std::string> l = {"  0", "STYLE", "  2", name, " 70", "0", "  3", font, "  4", big};
    if (family) l = l + std::vector<std::string>{"1001", "ACAD", "1000", family, "1071", "0"};
    return l;
  };
  auto text = [](const std::string& style, const std::string& value) {
    std::vector<std::string> l = {"  0", "TEXT", "100", "AcDbText"};
    // The second text gets no group 7; the expected tables show that its translation still changes
    // the STANDARD style.
    if (!style.empty()) l = l + std::vector<std::string>{"  7", style};
    return l + std::vector<std::string>{"  1", value};
  };
  using Lines = std::vector<std::string>;
  // head opens the TABLES section and its STYLE table, and entities closes both before the
  // ENTITIES section opens.
  const Lines head = {"  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "STYLE"};
  const Lines entities = {"  0", "ENDTAB", "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"};
  const Lines body = text("arial", "##000001##") + text("", "##000002##") + text("Notes", "plain") +
                     Lines{"  0", "ENDSEC"};
  const std::string trans1 = "##000001##\r\nA\r\n##000002##\r\nB\r\n";
  auto tables = [&](const Lines& a, const Lines& b, const Lines& c) {
    return Join(head + a + b + c + entities + body);
  };
  // Arial already carries the ACAD extended data, STANDARD has a big font but no extended data,
  // and Notes has an SHX font.
  const Lines arial = style("Arial", "arial.ttf", "", "Arial");
  const Lines standard = style("STANDARD", "txt", "bigfont.shx");
  const Lines notes = style("Notes", "romans.shx", "");
  struct Row {
    const char* name;
    std::string font;
    Lines arial, standard;
  } rows[] = {
      // A style without AutoCAD's extended data gets it, with the family.
      {"a TrueType file: font, family, no big font", "simsun.ttc",
       style("Arial", "simsun.ttc", "", "simsun"), style("STANDARD", "simsun.ttc", "", "simsun")},
      {"a .shx big font keeps an SHX primary font", "gbcbig.shx",
       style("Arial", "txt.shx", "gbcbig.shx", ""), style("STANDARD", "txt", "gbcbig.shx")},
      {"a font typed with its folder: its file name only", "C:\\Fonts\\simsun.ttc",
       style("Arial", "simsun.ttc", "", "simsun"), style("STANDARD", "simsun.ttc", "", "simsun")},
      {"a name the code page lacks is escaped", "宋体.ttf",
       style("Arial", "\\U+5B8B\\U+4F53.ttf", "", "\\U+5B8B\\U+4F53"),
       style("STANDARD", "\\U+5B8B\\U+4F53.ttf", "", "\\U+5B8B\\U+4F53")},
  };
  // Font data: a TrueType file clears the big font and takes its file name without the extension
  // as the family, so "C:\Fonts\simsun.ttc" gives "simsun.ttc" and "simsun"; an .shx font goes in
  // as the big font beside txt.shx.
  for (const auto& r : rows) {
    RecordingHost host;
    host.flags[Flag::kReplaceStyleFont] = true;
    host.style_font = r.font;
    EXPECT_EQ(RebuildBelow(Header("AC1015"), trans1, tables(arial, standard, notes), host),
              Join(head + r.arial + r.standard + notes + entities + text("arial", "A") +
                   text("", "B") + text("Notes", "plain") + Lines{"  0", "ENDSEC"}))
        << r.name;
  }
  {
    // A drawing before 2000 has no extended data to name the family in.
    RecordingHost host;
    host.flags[Flag::kReplaceStyleFont] = true;
    host.style_font = "simsun.ttc";
    // Under AC1009, Arial keeps the extended data it already had, now with the new family, but
    // STANDARD is given none.
    EXPECT_EQ(RebuildBelow(Header("AC1009"), trans1, tables(arial, standard, notes), host),
              Join(head + style("Arial", "simsun.ttc", "", "simsun") +
                   style("STANDARD", "simsun.ttc", "") + notes + entities + text("arial", "A") +
                   text("", "B") + text("Notes", "plain") + Lines{"  0", "ENDSEC"}));
  }
  // Without the option, or with an empty name, the table stays as it was.
  for (auto [on, name] : {std::pair{false, "simsun.ttc"}, std::pair{true, ""}}) {
    RecordingHost host;
    // With the flag off, or with an empty style_font, the STYLE table must come back as it was;
    // only the identifiers are replaced.
    host.flags[Flag::kReplaceStyleFont] = on;
    host.style_font = name;
    EXPECT_EQ(RebuildBelow(Header("AC1015"), trans1, tables(arial, standard, notes), host),
              Join(head + arial + standard + notes + entities + text("arial", "A") + text("", "B") +
                   text("Notes", "plain") + Lines{"  0", "ENDSEC"}));
  }
}

}  // namespace
}  // namespace verbadraft
