// A rebuild's fitting and check report, end to end: a small drawing extracted, translated and
// rebuilt beside its source, with the text style in a font this machine has.
#include "layout/review.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "layout/check_report.h"
#include "layout/fitting.h"
#include "layout/reviewing_host.h"
#include "layout/text_metrics.h"
#include "roundtrip/copy_drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/xliff.h"

namespace verbadraft::layout {
namespace {

using verbadraft::testing::ReadBytes;
using verbadraft::testing::ReadUtf16;
using verbadraft::testing::RecordingHost;
using verbadraft::testing::TempDir;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::WriteUtf16;

using verbadraft::testing::ReviewingHost;

struct Entity {
  std::string source, translation;
  std::vector<std::string> groups;  // after the value: alignment, wrapping width...
  bool paragraph = false;
};

std::string Drawing(const std::vector<Entity>& entities) {
  std::vector<std::string> l = {
      "  0", "SECTION", "  2", "HEADER",  "  9", "$ACADVER",       "  1", "AC1021",
      "  0", "ENDSEC",  "  0", "SECTION", "  2", "TABLES",         "  0", "TABLE",
      "  2", "STYLE",   "  0", "STYLE",   "  2", "Standard",       " 70", "0",
      " 40", "0.0",     " 41", "1.0",     "  3", "DejaVuSans.ttf", "  4", "",
      "  0", "ENDTAB",  "  0", "ENDSEC",  "  0", "SECTION",        "  2", "ENTITIES"};
  int handle = 0x20;
  for (const Entity& e : entities) {
    char h[16];
    std::snprintf(h, sizeof h, "%X", handle++);
    const std::vector<std::string> head = {"  0", e.paragraph ? "MTEXT" : "TEXT",
                                           "  5", h,
                                           "100", "AcDbEntity",
                                           "  8", "Notes",
                                           "100", e.paragraph ? "AcDbMText" : "AcDbText",
                                           " 10", "0.0",
                                           " 20", "0.0",
                                           " 40", "2.5",
                                           "  1", e.source};
    l.insert(l.end(), head.begin(), head.end());
    l.insert(l.end(), e.groups.begin(), e.groups.end());
  }
  for (const char* s : {"  0", "ENDSEC", "  0", "EOF"}) l.push_back(s);
  std::string s;
  for (const auto& x : l) s += x + "\r\n";
  return s;
}

// The groups of the rebuilt drawing's entities: (code, value) in order, one list an entity.
std::vector<std::vector<std::pair<int, std::string>>> Entities(const std::string& dxf) {
  std::vector<std::vector<std::pair<int, std::string>>> out;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = dxf.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(dxf.substr(at, end - at));
  bool in_entities = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    if (code == 2 && lines[i + 1] == "ENTITIES") in_entities = true;
    if (!in_entities) continue;
    if (code == 0 && (lines[i + 1] == "TEXT" || lines[i + 1] == "MTEXT")) out.emplace_back();
    if (code == 0 && lines[i + 1] == "ENDSEC") break;
    if (!out.empty()) out.back().emplace_back(code, lines[i + 1]);
  }
  return out;
}

std::string Group(const std::vector<std::pair<int, std::string>>& entity, int code) {
  for (const auto& [c, v] : entity)
    if (c == code) return v;
  return {};
}

double WidthOf(const std::string& text) {
  FontCatalog fonts;
  return AdvanceWidth({&fonts.StyleFont("DejaVuSans.ttf"), 2.5, 1}, utf8::Decode(text));
}

TEST(Review, FitsAndReportsEachText) {
  const std::vector<Entity> entities = {
      {"Hall", "Halle", {}},                               // grows a little
      {"Main Hall", "Hall", {}},                           // shrinks
      {"Exit", "Notausgang", {}},                          // hits the minimum
      {"Exit", "Notausgang", {" 72", "3", " 11", "9.0"}},  // aligned: left alone
      {"Exit", "Notausgang", {" 72", "5", " 11", "9.0"}},  // fit: left alone
      {"Hall", "Halle", {" 41", "0.9"}},                   // narrower already
      {"Note", "Notes", {}, true},                         // paragraph without wrap width: "\W"
      {"Door", "Door", {}},                                // untranslated
      {"Room 12", "Room 13", {}},                          // numbers
      {"Plans", "{\\C1;Plan}", {}, true},                  // codes
      {"Door", "门", {}},                                  // missing glyphs
      {"12", "12", {}},                                    // no letters: nothing to say
      {"\\U+95E8 Door", "门 Tür", {}},                     // the source drew it already, escaped
      {"\\U+95e8 Door", "门 Door", {}},                    // untranslated, though written otherwise
      // A title-block field: one line, a wrapping width far wider than the field, attached at
      // its bottom centre.
      {"Weight", "Gewicht", {" 41", "100.0", " 71", "8"}, true},
      // A paragraph with a background.
      {"Note", "Notes", {" 90", "1", " 63", "1", " 45", "1.5"}, true},
  };
  TempDir dir;
  WriteBytes(dir / "plan.dxf", Drawing(entities));
  ReviewingHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  std::string trans1;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "##%06zu##", i + 1);
    trans1 += std::string(id) + "\r\n" + entities[i].translation + "\r\n";
  }
  WriteUtf16(dir / "plan-trans1.txt", trans1);
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;

  const auto out = Entities(ReadBytes(dir / "plan-trans.dxf"));
  ASSERT_EQ(out.size(), entities.size());
  const std::string halle =
      FormatFactor(std::floor(WidthOf("Hall") / WidthOf("Halle") * 1e4) / 1e4);
  auto share = [](const char* source, const char* translation) {
    return FormatFactor(std::floor(WidthOf(source) / WidthOf(translation) * 1e4) / 1e4);
  };
  const std::string note = share("Note", "Notes"), weight = share("Weight", "Gewicht");
  // A paragraph text is narrowed with "\W", one line or more: it stays a paragraph text.
  const std::string note_value = "{\\W" + note + ";Notes}",
                    weight_value = "{\\W" + weight + ";Gewicht}";
  struct Expected {
    const char* width;  // code 41 afterwards
    const char* value;  // code 1 afterwards, when not the translation
    const char* object = "TEXT";
  } expected[] = {
      {halle.c_str(), nullptr},
      {"", nullptr},
      {"0.7", nullptr},
      {"", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
      {nullptr, note_value.c_str(), "MTEXT"},
      {"", nullptr},
      {"", nullptr},
      {nullptr, nullptr, "MTEXT"},
      {"", nullptr},
      {"", nullptr},
      {"", nullptr},
      {"", "\\U+95e8 Door"},  // reads as its source does: as the drawing wrote it
      {"100.0", weight_value.c_str(), "MTEXT"},
      {nullptr, "{\\W", "MTEXT"},
  };
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(entities[i].source + " -> " + entities[i].translation);
    EXPECT_EQ(Group(out[i], 0), expected[i].object);
    if (expected[i].width != nullptr) {
      EXPECT_EQ(Group(out[i], 41), expected[i].width);
    }
    if (expected[i].value != nullptr) {
      EXPECT_TRUE(Group(out[i], 1).starts_with(expected[i].value)) << Group(out[i], 1);
    } else {
      EXPECT_EQ(Group(out[i], 1), entities[i].translation);
    }
  }
  // Narrowed from its own width factor: 0.9 times the same share.
  EXPECT_EQ(Group(out[5], 41), FormatFactor(0.9 * std::stod(halle)));
  const std::string csv = ReadBytes(dir / "plan-trans-check.csv");
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    rows.push_back(csv.substr(at, end - at));
  // The details in words a translator acts on: the share of its width a text keeps.
  auto percent = [](const std::string& factor) {
    return "narrowed to " + std::to_string(std::lround(std::stod(factor) * 100)) +
           " % of its width";
  };
  const std::vector<std::string> want = {
      "\xEF\xBB\xBFunit,handle,object,layer,problem,detail,source,translation",
      "000001,20,TEXT,Notes,narrowed," + percent(halle) + ",Hall,Halle",
      "000003,22,TEXT,Notes,too-wide,",  // detail: how much, checked below
      // From its own width factor of 0.9: the same share of its width.
      "000006,25,TEXT,Notes,narrowed," + percent(halle) + ",Hall,Halle",
      "000007,26,MTEXT,Notes,narrowed," + percent(note) + ",Note,Notes",
      "000008,27,TEXT,Notes,untranslated,,Door,Door",
      "000009,28,TEXT,Notes,numbers,,Room 12,Room 13",
      "000010,29,MTEXT,Notes,codes,`\\C1;` added,Plans,{\\C1;Plan}",
      "000010,29,MTEXT,Notes,codes,`{…}` added,Plans,{\\C1;Plan}",
      // Measured in a face that has it, which the row names.
      "000011,2A,TEXT,Notes,missing-glyphs,门 not in DejaVuSans.ttf; measured partly in "
      "NotoSansCJK-Regular.ttc,Door,门",
      "000014,2D,TEXT,Notes,untranslated,,门 Door,门 Door",
      "000015,2E,MTEXT,Notes,narrowed," + percent(weight) + ",Weight,Gewicht",
      "000016,2F,MTEXT,Notes,narrowed,narrowed to ",
  };
  ASSERT_EQ(rows.size(), want.size()) << csv;
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(rows[i].starts_with(want[i])) << rows[i] << "\n" << want[i];
  char overflow[32];
  std::snprintf(overflow, sizeof overflow, "%.1f",
                (WidthOf("Notausgang") * 0.7 / WidthOf("Exit") - 1) * 100);
  EXPECT_TRUE(rows[2].starts_with("000003,22,TEXT,Notes,too-wide,\"" + std::string(overflow) +
                                  " % wider than its source, even narrowed to 70 % of its "
                                  "width\","))
      << rows[2];
  EXPECT_NE(host.log.find("Check: 5 narrowed, 1 too-wide, 1 missing-glyphs, 2 untranslated, 1 "
                          "numbers, 2 codes, 0 spacing - "),
            std::string::npos)
      << host.log;
  // Without the style font choice, the log says once which choice shows the characters.
  EXPECT_NE(host.log.find("--style-font"), std::string::npos);
}

// Each text of the drawing translated as given, and the rows of the check report. The units are
// the entities' translations, in order; a paragraph text of several paragraphs is a unit for
// each, which `units` then gives.
std::vector<std::string> CheckRows(ReviewingHost& host, const TempDir& dir,
                                   const std::vector<Entity>& entities,
                                   std::vector<std::string> units = {}) {
  WriteBytes(dir / "plan.dxf", Drawing(entities));
  EXPECT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  if (units.empty())
    for (const Entity& e : entities) units.push_back(e.translation);
  std::string trans1;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "##%06zu##", i + 1);
    trans1 += std::string(id) + "\r\n" + units[i] + "\r\n";
  }
  WriteUtf16(dir / "plan-trans1.txt", trans1);
  EXPECT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  const std::string csv = ReadBytes(dir / "plan-trans-check.csv");
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    if (at > 0) rows.push_back(csv.substr(at, end - at));
  return rows;
}

// Without fitting a text keeps its own width, the narrowest it may take: every translation
// wider than its source there is too wide, and the drawing keeps every width it had.
TEST(Review, WithoutFittingEveryWiderTranslationIsTooWide) {
  const std::vector<Entity> entities = {
      {"Hall", "Halle", {}},                                // a little wider
      {"Main Hall", "Hall", {}},                            // narrower
      {"Exit", "Notausgang", {" 72", "3", " 11", "9.0"}},   // aligned: fitted by CAD programs
      {"Note", "Notes", {}, true},                          // a paragraph's line
      {"Weight", "Gewicht", {" 41", "100.0"}, true},        // a one-line field
      {"Door Door", "Tür Tür Tür", {" 41", "12.0"}, true},  // wraps into more lines
  };
  TempDir dir;
  ReviewingHost host;
  host.flags[Flag::kFit] = false;
  const std::vector<std::string> rows = CheckRows(host, dir, entities);
  auto wider = [](const char* source, const char* translation) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f",
                  (WidthOf(translation) / WidthOf(source) - 1) * 100);
    return "\"" + std::string(percent) +
           " % wider than its source, not narrowed (fitting is off)\"";
  };
  const std::vector<std::string> want = {
      "000001,20,TEXT,Notes,too-wide," + wider("Hall", "Halle") + ",Hall,Halle",
      "000004,23,MTEXT,Notes,too-wide," + wider("Note", "Notes") + ",Note,Notes",
      "000005,24,MTEXT,Notes,too-wide," + wider("Weight", "Gewicht") + ",Weight,Gewicht",
      "000006,25,MTEXT,Notes,too-wide,\"3 lines where its source has 2, not narrowed (fitting is "
      "off)\",Door Door,Tür Tür Tür",
  };
  EXPECT_EQ(rows, want);
  std::vector<Entity> translated = entities;
  for (Entity& e : translated) e.source = e.translation;
  EXPECT_EQ(ReadBytes(dir / "plan-trans.dxf"), Drawing(translated));
}
// A paragraph left in the source's language among translated ones is listed, with the
// paragraph; a text left whole is listed once, and a paragraph without letters not at all.
TEST(Review, UntranslatedParagraphsAreListedEachWithItsParagraph) {
  const std::vector<Entity> entities = {
      {"EL\\PStart\\PSchema", "ELung\\PStart\\PSchemaung", {}, true},
      {"Plan\\P12\\PSheet", "Planung\\P12\\PBlatt", {}, true},
      {"Start\\PSchema", "Start\\PSchema", {}, true},
  };
  TempDir dir;
  ReviewingHost host;
  std::vector<std::string> untranslated;
  for (const std::string& row :
       CheckRows(host, dir, entities,
                 {"ELung", "Start", "Schemaung", "Planung", "12", "Blatt", "Start", "Schema"}))
    if (row.find(",untranslated,") != std::string::npos) untranslated.push_back(row);
  EXPECT_EQ(untranslated,
            (std::vector<std::string>{
                "000001,20,MTEXT,Notes,untranslated,paragraph 2 of 3: Start,EL\\PStart\\PSchema,"
                "ELung\\PStart\\PSchemaung",
                "000007,22,MTEXT,Notes,untranslated,,Start\\PSchema,Start\\PSchema"}));
}

// A table's drawn copy (block "*T...") wraps each cell's text at the cell's width: a one-line
// cell that grew within it is left alone, where a one-line field elsewhere is narrowed.
TEST(Review, TableCellsKeepTheirLinesFieldsTheirWidth) {
  std::string blocks;
  int handle = 0x40;
  for (const char* block : {"*T1", "LABELS"}) {
    char h[2][16];
    std::snprintf(h[0], sizeof h[0], "%X", handle++);
    std::snprintf(h[1], sizeof h[1], "%X", handle++);
    blocks +=
        std::string("  0\r\nBLOCK\r\n  5\r\n") + h[0] + "\r\n  8\r\n0\r\n  2\r\n" + block +
        "\r\n 70\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n  0\r\nMTEXT\r\n  5\r\n" + h[1] +
        "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbMText\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
        " 40\r\n2.5\r\n 41\r\n100.0\r\n"
        " 71\r\n5\r\n  1\r\nTitle\r\n  0\r\nENDBLK\r\n  8\r\n0\r\n";
  }
  std::string drawing = Drawing({});
  const std::size_t entities = drawing.find("  0\r\nSECTION\r\n  2\r\nENTITIES");
  drawing.insert(entities, "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n" + blocks + "  0\r\nENDSEC\r\n");
  TempDir dir;
  WriteBytes(dir / "plan.dxf", drawing);
  ReviewingHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  WriteUtf16(dir / "plan-trans1.txt", "##000001##\r\nTitles\r\n##000002##\r\nTitles\r\n");
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  const std::string csv = ReadBytes(dir / "plan-trans-check.csv");
  EXPECT_EQ(csv.find(",41,MTEXT,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",43,MTEXT,0,narrowed,"), std::string::npos) << csv;
}

// A table keeps its cells' texts beside the drawn copy: a cell narrowed in the copy is narrowed
// alike in the table and its table content, which a CAD program lays out anew.
TEST(Review, ANarrowedCellIsNarrowedInItsTableToo) {
  using verbadraft::testing::kTable;
  using verbadraft::testing::kTableBlock;
  using verbadraft::testing::kTableObjects;
  TempDir dir;
  WriteBytes(dir / "plan.dxf",
             verbadraft::testing::SectionedDrawing({}, kTableBlock, kTable, kTableObjects));
  ReviewingHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  ASSERT_EQ(ReadUtf16(dir / "plan-trans1.txt"),
            "##000001##\r\nTitle\r\n##000002##\r\nSteel\r\n##000003##\r\nGrade 2\r\n");
  WriteUtf16(dir / "plan-trans1.txt",
             "##000001##\r\nTitle of the drawing\r\n##000002##\r\nStainless steel\r\n"
             "##000003##\r\nGrade 2\r\n");
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  std::map<std::string, std::vector<std::string>> lines;  // the lines holding each translation
  std::istringstream rebuilt(ReadBytes(dir / "plan-trans.dxf"));
  for (std::string line; std::getline(rebuilt, line);)
    for (const char* t : {"Title of the drawing", "Stainless steel"})
      if (line.find(t) != std::string::npos) lines[t].push_back(line);
  // The drawn copy's cells are narrowed with "\W", of two lines or one. The table's value and
  // shown string, and the table content's, take the same factor.
  const std::string two_lines = lines["Stainless steel"].at(0);
  ASSERT_EQ(two_lines.rfind("{\\W0.", 0), 0u) << two_lines;
  const std::string factor = two_lines.substr(0, two_lines.find(';') + 1);
  const std::string cell = factor + "Stainless steel\\PGrade 2}\r";
  EXPECT_EQ(lines["Stainless steel"],
            (std::vector<std::string>{factor + "\\pxqc;Stainless steel\\PGrade 2}\r", cell, cell}));
  ASSERT_EQ(lines["Title of the drawing"].size(), 5u);
  for (const std::string& line : lines["Title of the drawing"])
    EXPECT_EQ(line.rfind("{\\W0.", 0), 0u) << line;
}

TEST(Review, UntouchedDrawingRebuildsAsBeforeAndIsListedUntranslated) {
  TempDir dir;
  const std::string drawing = Drawing({{"Hall", "", {}}, {"Notes", "", {}, true}});
  WriteBytes(dir / "plan.dxf", drawing);
  ReviewingHost host;
  ExtractText(host, {dir.str(), {"plan.dxf"}});
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  EXPECT_EQ(ReadBytes(dir / "plan-trans.dxf"), drawing);
  EXPECT_EQ(ReadBytes(dir / "plan-trans-check.csv"),
            "\xEF\xBB\xBFunit,handle,object,layer,problem,detail,source,translation\r\n"
            "000001,20,TEXT,Notes,untranslated,,Hall,Hall\r\n"
            "000002,21,MTEXT,Notes,untranslated,,Notes,Notes\r\n");
}

// A text that reads as its source does comes back as the drawing wrote it, where the rebuild
// would write it otherwise: escapes in their own case, in a paragraph text cut into chunks too.
TEST(Review, UntouchedTextsKeepTheDrawingsEscapes) {
  std::string escapes;
  for (int i = 0; i < 40; ++i) escapes += "\\U+00e9";
  std::string drawing = Drawing({{"\\U+95e8 Door", "", {}}, {escapes, "", {}, true}});
  // Chunked as the rebuild cuts it: before the escape that would reach past 254 characters.
  const std::size_t at = drawing.find("  1\r\n" + escapes);
  drawing.replace(at, 5 + escapes.size(),
                  "  3\r\n" + escapes.substr(0, 252) + "\r\n  1\r\n" + escapes.substr(252));
  TempDir dir;
  WriteBytes(dir / "plan.dxf", drawing);
  ReviewingHost host;
  ExtractText(host, {dir.str(), {"plan.dxf"}});
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  EXPECT_EQ(ReadBytes(dir / "plan-trans.dxf"), drawing);
  const std::string csv = ReadBytes(dir / "plan-trans-check.csv");
  EXPECT_NE(csv.find("000001,20,TEXT,Notes,untranslated,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("000002,21,MTEXT,Notes,untranslated,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",codes,"), std::string::npos) << csv;
}

TEST(Review, StyleFontLeavesADrawingWithoutChangedTextsAlone) {
  TempDir dir;
  const std::string drawing = Drawing({{"Hall", "", {}}});
  WriteBytes(dir / "plan.dxf", drawing);
  ReviewingHost host;
  host.flags[Flag::kReplaceStyleFont] = true;
  host.style_font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  ExtractText(host, {dir.str(), {"plan.dxf"}});
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  EXPECT_EQ(ReadBytes(dir / "plan-trans.dxf"), drawing);
  // A changed text gets the font, by its file name only, with the family the font gives itself
  // for the script in the extended data the style lacked; the check, which follows the source
  // drawing line by line past the added lines, finds no glyph missing.
  WriteUtf16(dir / "plan-trans1.txt", "##000001##\r\n大厅\r\n");
  host.log.clear();
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  const std::string rebuilt = ReadBytes(dir / "plan-trans.dxf");
  EXPECT_NE(rebuilt.find("  3\r\nNotoSansCJK-Regular.ttc\r\n  4\r\n\r\n1001\r\nACAD\r\n1000\r\n"
                         "Noto Sans CJK SC\r\n1071\r\n0\r\n  0\r\nENDTAB\r\n"),
            std::string::npos)
      << rebuilt;
  EXPECT_EQ(host.log.find("no longer the drawing"), std::string::npos) << host.log;
  EXPECT_EQ(ReadBytes(dir / "plan-trans-check.csv").find("missing-glyphs"), std::string::npos);
}

// Through an XLIFF file alike: a file without translations leaves the styles alone, and the
// face of the font collection follows the script of its targets.
TEST(Review, StyleFontFollowsAnXliffFilesTargets) {
  class XliffReviewingHost : public ReviewingHost {
   public:
    XliffReviewingHost() { flags[Flag::kXliff] = true; }
    const XliffFormat* Xliff() override { return &xliff::Format(); }
  };
  TempDir dir;
  const std::string drawing = Drawing({{"Hall", "", {}}});
  WriteBytes(dir / "plan.dxf", drawing);
  XliffReviewingHost host;
  host.flags[Flag::kReplaceStyleFont] = true;
  host.style_font = "NotoSansCJK-Regular.ttc";
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.xlf"}}).ok()) << host.log;
  EXPECT_NE(host.log.find("No text changed: the text styles keep their fonts"), std::string::npos)
      << host.log;
  EXPECT_EQ(ReadBytes(dir / "plan-trans.dxf"), drawing);
  std::string xlf = ReadBytes(dir / "plan-trans1.xlf");
  const std::size_t source_end = xlf.find("</source>");
  ASSERT_NE(source_end, std::string::npos) << xlf;
  xlf.insert(source_end + 9, "<target>大厅</target>");
  WriteBytes(dir / "plan-trans1.xlf", xlf);
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.xlf"}}).ok()) << host.log;
  EXPECT_NE(ReadBytes(dir / "plan-trans.dxf").find("1000\r\nNoto Sans CJK SC\r\n"),
            std::string::npos);
}

TEST(Review, WithoutItsSourceDrawingOnlyTheFontsAreChecked) {
  TempDir dir;
  WriteBytes(dir / "plan.dxf", Drawing({{"Exit", "", {}}}));
  ReviewingHost host;
  ExtractText(host, {dir.str(), {"plan.dxf"}});
  std::filesystem::remove(dir / "plan.dxf");
  WriteUtf16(dir / "plan-trans1.txt", "##000001##\r\nNotausgang 门\r\n");
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  const std::string csv = ReadBytes(dir / "plan-trans-check.csv");
  EXPECT_NE(csv.find(",missing-glyphs,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",too-wide,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace verbadraft::layout

namespace verbadraft::layout {
namespace {

// What a codes or spacing row says, and the text it quotes around the difference.
TEST(Checks, CodeDifferencesSayWhatDiffers) {
  struct Case {
    const char* name;
    std::u16string source, translation;
    std::vector<std::pair<Problem, std::string>> differences;
  } cases[] = {
      {"a non-breaking space typed as a space",
       u"Nr.\\~12 m",
       u"No. 12 m",
       {{Problem::kSpacing,
         "non-breaking space `\\~` written as a space: 1 in the source, 0 in the translation"}}},
      {"two of them",
       u"A\\~B C\\~D",
       u"A B C D",
       {{Problem::kSpacing,
         "non-breaking space `\\~` written as a space: 2 in the source, 0 in the translation"}}},
      {"dropped, no space in their place",
       u"A\\~B",
       u"AB",
       {{Problem::kCodes, "`\\~` 1 in the source, 0 in the translation"}}},
      {"typed as the character", u"A\\~B", u"A\u00A0B", {}},
      {"more of them: the translator's choice", u"A: B", u"A\\~: B", {}},
      {"a colour dropped", u"{\\C1;Plan}", u"{Planung}", {{Problem::kCodes, "`\\C1;` missing"}}},
      {"a group added",
       u"Plan",
       u"{\\LPlan}",
       {{Problem::kCodes, "`\\L` added"}, {Problem::kCodes, "`{…}` added"}}},
      {"degrees typed", u"90%%d", u"90°", {{Problem::kCodes, "`%%d` written as °"}}},
      {"a code's case", u"90%%D", u"90%%d", {}},
      {"a line break less",
       u"A\\PB\\PC",
       u"A B\\PC",
       {{Problem::kCodes, "`\\P` 2 in the source, 1 in the translation"}}},
      {"replaced font names", u"\\fArial|b0;A", u"\\fSimSun|b0;A", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<Problem, std::string>> got;
    for (const CodeDifference& d : CodeDifferences(c.source, c.translation, false))
      got.emplace_back(d.problem, d.detail);
    EXPECT_EQ(got, c.differences);
    EXPECT_EQ(SameCodes(c.source, c.translation, false), c.differences.empty());
  }

  // A long paragraph is quoted around the difference: up to 80 characters, "…" where cut.
  std::u16string words;
  for (int i = 0; i < 30; ++i)
    words += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
  const std::u16string source = words + u"{\\C1;red} " + words;
  const std::u16string translation = words + u"red " + words;
  const std::vector<CodeDifference> d = CodeDifferences(source, translation, false);
  ASSERT_EQ(d.size(), 2u);
  for (const std::u16string& quoted : {d[0].source, d[0].translation}) {
    EXPECT_LE(quoted.size(), 80u);
    EXPECT_EQ(quoted.front(), u'…');
    EXPECT_EQ(quoted.back(), u'…');
  }
  EXPECT_NE(d[0].source.find(u"{\\C1;red}"), std::u16string::npos) << utf8::Encode(d[0].source);
  EXPECT_NE(d[0].translation.find(u"red"), std::u16string::npos);
  EXPECT_EQ(Excerpt(u"short", 2, 1), u"short");
}

TEST(Checks, NumbersAndCodes) {
  struct Case {
    const char* name;
    std::u16string source, translation;
    bool same_numbers, same_codes;
    bool one_line = false;
  } cases[] = {
      {"moved and written with a comma", u"1.5 m, 2 doors", u"2 Türen, 1,5 m", true, true},
      {"a changed number", u"Room 12", u"Raum 13", false, true},
      {"digits in codes are no numbers", u"{\\C1;Plan}", u"{\\C3;Plan}", true, false},
      {"stacked fractions hold numbers", u"\\S1/2;\"", u"\\S1/4;\"", false, true},
      {"replaced font names are the same code", u"\\fArial|c0;A\\PB", u"\\fSimSun|c134;A\\PB", true,
       true},
      {"a dropped line break", u"A\\PB", u"A B", true, false},
      {"a break inside a sentence moved", u"not shown\\Pare to scale.", u"nicht\\Pgezeigt.", true,
       true},
      {"a break inside a sentence dropped", u"a\\Pb c.\\PD", u"a b c.\\PD", true, true},
      {"the breaks inside and between sentences dropped", u"a\\Pb.\\PD", u"a b. D", true, false},
      // A single-line text draws its backslashes and braces: they are text, "%%" codes are not.
      {"a path in a single-line text", u"See C:\\data\\H2", u"Siehe C:\\daten\\H2", true, true,
       true},
      {"digits after a backslash of a single-line text", u"Plan\\H2", u"Plan\\H3", false, true,
       true},
      {"a dropped underline code of a single-line text", u"%%uA{B}", u"A{B}", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameNumbers(c.source, c.translation, c.one_line), c.same_numbers);
    EXPECT_EQ(SameCodes(c.source, c.translation, c.one_line), c.same_codes);
  }
}

}  // namespace
}  // namespace verbadraft::layout
