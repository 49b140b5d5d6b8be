// Structural copies: a table's cell text and a dimension's override are offered once, and every
// copy of them (the drawn copy in the owner's anonymous block, a cell's shown string, the table
// content) takes the one translation.
#include <gtest/gtest.h>

#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::ReadBytes;
using testing::ReadUtf16;
using testing::RecordingHost;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteUtf16;
using testing::operator+;
using V = std::vector<std::string>;

std::string Join(const V& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A drawing with the sections where copies and their owners stand.
std::string Drawing(const V& classes, const V& blocks, const V& entities, const V& objects) {
  V lines = {"  0", "SECTION", "  2", "HEADER",  "  9", "$ACADVER", "  1",
             "AC1027", "  9", "$DWGCODEPAGE", "  3", "ANSI_1252", "  0", "ENDSEC"};
  auto section = [&](const char* name, const V& body) {
    lines = lines + V{"  0", "SECTION", "  2", name} + body + V{"  0", "ENDSEC"};
  };
  section("CLASSES", classes);
  section("BLOCKS", blocks);
  section("ENTITIES", entities);
  section("OBJECTS", objects);
  return Join(lines + V{"  0", "EOF"});
}

V Block(const std::string& name, const V& content) {
  return V{"  0", "BLOCK", "  5", "A6", "100", "AcDbEntity", "  8", "0", "100",
           "AcDbBlockBegin", "  2", name, " 70", "1", "  3", name, "  1", ""} +
         content + V{"  0", "ENDBLK", "100", "AcDbEntity", "100", "AcDbBlockEnd"};
}

V MText(const std::string& handle, const std::string& text) {
  return {"  0", "MTEXT", "  5", handle, "100", "AcDbEntity", "  8", "0", "100",
          "AcDbMText", " 10", "1.0", " 20", "2.0", " 40", "2.5", "  1", text};
}

V CellValue(const std::string& text) {
  return {"301", "CELL_VALUE", " 93", "2", " 90", "4", "  1", text,
          " 94", "0", "300", "", "302", text, "304", "ACVALUE_END"};
}

// A table as AutoCAD 2013 writes it: its drawn copy *T1, the cells in the entity, and the table
// content reached through the table's extension dictionary and a record in it.
const V kTableBlock = Block("*T1", MText("9E", "Title") + MText("9F", "\\pxqc;Steel\\PGrade 2"));
const V kTable = V{"  0", "ACAD_TABLE", "  5", "9C", "102", "{ACAD_XDICTIONARY",
                   "360", "B2", "102", "}", "330", "1F", "100", "AcDbEntity", "  8", "0",
                   "100", "AcDbBlockReference", "  2", "*T1", "100", "AcDbTable",
                   "171", "1"} +
                 CellValue("Title") + V{"171", "1"} + CellValue("Steel\\PGrade 2");
const V kTableObjects = {"  0", "DICTIONARY", "  5", "B2", "330", "9C", "100", "AcDbDictionary",
                         "  3", "ACAD_XREC_ROUNDTRIP", "360", "B3",
                         "  0", "XRECORD", "  5", "B3", "102", "{ACAD_REACTORS", "330", "B2",
                         "102", "}", "330", "B2", "100", "AcDbXrecord", "360", "AF",
                         "  0", "TABLECONTENT", "  5", "AF", "330", "B3",
                         "100", "AcDbLinkedData", "  1", "", "100", "AcDbLinkedTableData",
                         "300", "VALUE", " 93", "2", " 90", "4", "  1", "Title", "300", "",
                         "302", "Title", "304", "ACVALUE_END"};

V Dimension(const std::string& handle, const std::string& block, const V& text) {
  return V{"  0", "DIMENSION", "  5", handle, "100", "AcDbEntity", "  8", "0",
           "100", "AcDbDimension", "  2", block, " 10", "1.0", " 20", "2.0"} +
         text + V{"  3", "Standard", "100", "AcDbAlignedDimension"};
}

struct Pair {
  std::string trans1, trans2;
};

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
    if (n % 2 == 1 && to.count(line) > 0) line = to.at(line);
    out += line + "\r\n";
    at = end + 2;
  }
  return out;
}

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(Copies, OfferedOnceAndTranslatedEverywhere) {
  const std::map<std::string, std::string> german = {
      {"Title", "Titel"}, {"Steel", "Stahl"}, {"Grade 2", "Sorte 2"},
      {"Typ. ", "ca. "},  {" places", " Stellen"}};
  struct Row {
    const char* name;
    std::string drawing;
    bool annotations = true, others = false;
    V offered;  // what the translator gets
    V shown;    // lines the rebuilt drawing holds
    std::map<std::string, std::size_t> times;  // how often a line stands in the rebuilt drawing
  } rows[] = {
      {"a table's cell, its shown string, its drawn copy and its content: one translation",
       Drawing({}, kTableBlock, kTable, kTableObjects),
       true,
       false,
       {"Title", "Steel", "Grade 2"},
       {"\\pxqc;Stahl\\PSorte 2"},
       {{"Titel", 5}, {"Stahl\\PSorte 2", 2}, {"Title", 0}}},
      {"a dimension's override and its drawn copy, the measurement in place",
       Drawing({}, Block("*D1", MText("C1", "\\A1;Typ. 8.31 places")), Dimension("294", "*D1", {"  1", "Typ. <> places"}), {}),
       true,
       false,
       {"Typ. ", " places"},
       {"\\A1;ca. 8.31 Stellen", "ca. <> Stellen"},
       {}},
      {"a dimension without override: its drawn measurement is no text",
       Drawing({}, Block("*D2", MText("C2", "\\A1;R3.0894")) + Block("*D3", MText("C3", "\\A1;17")),
               Dimension("295", "*D2", {}) + Dimension("296", "*D3", {"  1", "<>"}), {}),
       true,
       false,
       {},
       {"\\A1;R3.0894", "\\A1;17"},
       {}},
      {"without the choice the drawn copies are offered as they stand",
       Drawing({}, kTableBlock + Block("*D2", MText("C2", "\\A1;R3.0894")),
               kTable + Dimension("295", "*D2", {}), kTableObjects),
       false,
       false,
       {"Title", "Steel", "Grade 2", "R3.0894"},
       {"\\pxqc;Stahl\\PSorte 2"},
       {{"Titel", 1}, {"Title", 4}}},
      {"class records are never text, whatever objects are chosen",
       Drawing({"  0", "CLASS", "  1", "SUN", "  2", "AcDbSun", "  3", "SCENEOE", " 90", "1153"},
               {}, {}, {}),
       true,
       true,
       {},
       {"SUN", "AcDbSun"},
       {}},
  };
  for (const Row& r : rows) {
    TempDir dir;
    const Pair pair = Extract(dir, r.drawing, r.annotations, r.others);
    EXPECT_EQ(Texts(pair.trans1), r.offered) << r.name;
    WriteUtf16(dir / "floor-trans1.txt", Translated(pair.trans1, german));
    RecordingHost host;
    ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    const std::string rebuilt = ReadBytes(dir / "floor-trans.dxf");
    EXPECT_NE(host.log.find("DXF File successfully created!"), std::string::npos)
        << r.name << "\n" << host.log;
    for (const std::string& line : r.shown)
      EXPECT_NE(rebuilt.find("\r\n" + line + "\r\n"), std::string::npos) << r.name << ": " << line;
    for (const auto& [line, n] : r.times)
      EXPECT_EQ(Count(rebuilt, "\r\n" + line + "\r\n"), n) << r.name << ": " << line;
  }
}

}  // namespace
}  // namespace verbadraft
