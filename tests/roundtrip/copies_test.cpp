// Structural copies: a table's cell text and a dimension's override are offered once, and every
// copy of them (the drawn copy in the owner's anonymous block, a cell's shown string, the table
// content) takes the one translation.
#include <gtest/gtest.h>

#include "roundtrip/copy_drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Block;
using testing::Dimension;
using testing::kTable;
using testing::kTableBlock;
using testing::kTableObjects;
using testing::MText;
using testing::ReadBytes;
using testing::ReadUtf16;
using testing::RecordingHost;
using testing::SectionedDrawing;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteUtf16;
using testing::operator+;
using V = std::vector<std::string>;

// The pair one extraction writes: trans1 holds identifier lines, each followed by its text line,
// and both are read back from UTF-16.
struct Pair {
  std::string trans1, trans2;
};

// Writes the drawing as floor.dxf and extracts it with the two choices set on the host. The run's
// result is not checked here; the rows check what the pair holds.
Pair Extract(const TempDir& dir, const std::string& drawing, bool annotations, bool others) {
  WriteBytes(dir / "floor.dxf", drawing);
  RecordingHost host;
  host.flags[Flag::kAnnotations] = annotations;
  host.flags[Flag::kOthers] = others;
  ExtractText(host, {dir.str(), {"floor.dxf"}});
  return {ReadUtf16(dir / "floor-trans1.txt"), ReadUtf16(dir / "floor-trans2.txt")};
}

// The text lines of a trans1 file.
V Texts(const std::string& trans1) {
  V texts;
  std::size_t at = 0;
  // Counts lines from 0: even ones are identifiers and odd ones texts, so "##000001##\r\nHall\r\n"
  // gives {"Hall"}. Each line must end in CRLF, the last included, since every step moves two
  // characters past the line's end.
  for (int n = 0; at < trans1.size(); ++n) {
    const std::size_t end = trans1.find("\r\n", at);
    if (n % 2 == 1) texts.push_back(trans1.substr(at, end - at));
    at = end + 2;
  }
  return texts;
}

// The trans1 file with each text translated by the table; texts it lacks stay.
std::string Translated(const std::string& trans1, const std::map<std::string, std::string>& to) {
  std::string out;
  std::size_t at = 0;
  for (int n = 0; at < trans1.size(); ++n) {
    const std::size_t end = trans1.find("\r\n", at);
    std::string line = trans1.substr(at, end - at);
    // Only text lines are matched, and only whole: "Typ. " matches a line only with its trailing
    // space. Identifier lines are copied as they stand.
    if (n % 2 == 1 && to.count(line) > 0) line = to.at(line);
    out += line + "\r\n";
    at = end + 2;
  }
  return out;
}

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  // The search restarts one past each hit, so overlapping matches count: Count("aaa", "aa") is 2.
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(Copies, OfferedOnceAndTranslatedEverywhere) {
  // The dimension pieces keep their spaces because the override "Typ. <> places" is offered split
  // around its <> measurement.
  const std::map<std::string, std::string> german = {{"Title", "Titel"},
                                                     {"Steel", "Stahl"},
                                                     {"Grade 2", "Sorte 2"},
                                                     {"Typ. ", "ca. "},
                                                     {" places", " Stellen"}};
  struct Row {
    const char* name;
    std::string drawing;
    // Annotations are chosen by default and other objects are not; each row still spells out both.
    bool annotations = true, others = false;
    V offered;                                 // what the translator gets
    V shown;                                   // lines the rebuilt drawing holds
    // In the table row, "Titel" must stand in five places and "Title" in none. Without the choice,
    // "Title" stays in four places and only the one offered copy takes "Titel".
    std::map<std::string, std::size_t> times;  // how often a line stands in the rebuilt drawing
  } rows[] = {
      {"a table's cell, its shown string, its drawn copy and its content: one translation",
       SectionedDrawing({}, kTableBlock, kTable, kTableObjects),
       true,
       false,
       {"Title", "Steel", "Grade 2"},
       {"\\pxqc;Stahl\\PSorte 2"},
       {{"Titel", 5}, {"Stahl\\PSorte 2", 2}, {"Title", 0}}},
      {"a dimension's override and its drawn copy, the measurement in place",
       SectionedDrawing({}, Block("*D1", MText("C1", "\\A1;Typ. 8.31 places")),
                        Dimension("294", "*D1", {"  1", "Typ. <> places"}), {}),
       true,
       false,
       {"Typ. ", " places"},
       {"\\A1;ca. 8.31 Stellen", "ca. <> Stellen"},
       {}},
      {"a dimension without override: its drawn measurement is no text",
       SectionedDrawing(
           {}, Block("*D2", MText("C2", "\\A1;R3.0894")) + Block("*D3", MText("C3", "\\A1;17")),
           Dimension("295", "*D2", {}) + Dimension("296", "*D3", {"  1", "<>"}), {}),
       true,
       false,
       {},
       {"\\A1;R3.0894", "\\A1;17"},
       {}},
      {"without the choice the drawn copies are offered as they stand",
       SectionedDrawing({}, kTableBlock + Block("*D2", MText("C2", "\\A1;R3.0894")),
                        kTable + Dimension("295", "*D2", {}), kTableObjects),
       false,
       false,
       {"Title", "Steel", "Grade 2", "R3.0894"},
       {"\\pxqc;Stahl\\PSorte 2"},
       {{"Titel", 1}, {"Title", 4}}},
      {"class records are never text, whatever objects are chosen",
       SectionedDrawing(
           {"  0", "CLASS", "  1", "SUN", "  2", "AcDbSun", "  3", "SCENEOE", " 90", "1153"}, {},
           {}, {}),
       true,
       true,
       {},
       {"SUN", "AcDbSun"},
       {}},
  };
  // Each row extracts, checks the offered texts, and writes the German trans1 over the extracted
  // one. It then rebuilds, and the rebuild must log success.
  for (const Row& r : rows) {
    TempDir dir;
    const Pair pair = Extract(dir, r.drawing, r.annotations, r.others);
    EXPECT_EQ(Texts(pair.trans1), r.offered) << r.name;
    WriteUtf16(dir / "floor-trans1.txt", Translated(pair.trans1, german));
    RecordingHost host;
    ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    const std::string rebuilt = ReadBytes(dir / "floor-trans.dxf");
    EXPECT_NE(host.log.find("DXF File successfully created!"), std::string::npos) << r.name << "\n"
                                                                                  << host.log;
    // Lines are matched whole by wrapping them in CRLF, so a text inside a longer line does not
    // count. A count of 0, as for "Title", shows that no copy kept the source.
    for (const std::string& line : r.shown)
      EXPECT_NE(rebuilt.find("\r\n" + line + "\r\n"), std::string::npos) << r.name << ": " << line;
    for (const auto& [line, n] : r.times)
      EXPECT_EQ(Count(rebuilt, "\r\n" + line + "\r\n"), n) << r.name << ": " << line;
  }
}

}  // namespace
}  // namespace verbadraft
