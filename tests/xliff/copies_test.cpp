// Structural copies through an XLIFF file: one unit for a table cell and for a dimension's
// override, its target written into every copy, the copy's own codes kept.
#include <gtest/gtest.h>

#include <algorithm>

#include "roundtrip/copy_drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/xliff.h"
#include "xliff/xliff_files.h"

namespace verbadraft::xliff {
namespace {

using verbadraft::testing::Block;
using verbadraft::testing::Count;
using verbadraft::testing::Dimension;
using verbadraft::testing::kTable;
using verbadraft::testing::kTableBlock;
using verbadraft::testing::kTableObjects;
using verbadraft::testing::MText;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::SectionedDrawing;
using verbadraft::testing::TempDir;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::XliffHost;
using verbadraft::testing::operator+;

// Gives the unit whose source is `source` the target `target`.
std::string Translate(std::string xml, const std::string& source, const std::string& target) {
  const std::string from = "<source>" + source + "</source>";
  const std::size_t at = xml.find(from);
  EXPECT_NE(at, std::string::npos) << source;
  if (at != std::string::npos) xml.insert(at + from.size(), "<target>" + target + "</target>");
  return xml;
}

TEST(XliffCopies, OneUnitWrittenIntoEveryCopy) {
  struct Row {
    const char* name;
    std::string drawing;
    std::size_t units;
    std::vector<std::pair<std::string, std::string>> targets;
    std::map<std::string, std::size_t> times;  // lines of the rebuilt drawing, how often
  } rows[] = {
      {"a table cell in its drawn copy, the cell, its shown string and the table content",
       SectionedDrawing({}, kTableBlock, kTable, kTableObjects),
       3,  // the cell of two paragraphs is a unit for each
       {{"Title", "Titel"}, {"Steel", "Stahl"}, {"Grade 2", "Sorte 2"}},
       {{"Titel", 5}, {"\\pxqc;Stahl\\PSorte 2", 1}, {"Stahl\\PSorte 2", 2}, {"Title", 0}}},
      {"a dimension's drawn copy: the override's unit, moved around its measurement",
       SectionedDrawing({}, Block("*D1", MText("C1", "\\A1;Typ. 8.31 places")),
                        Dimension("294", "*D1", {"  1", "Typ. <> places"}), {}),
       1,
       {{"Typ. <ph id=\"1\">8.31</ph> places", "<ph id=\"1\">8.31</ph> Stellen ca."}},
       {{"\\A1;8.31 Stellen ca.", 1}, {"<> Stellen ca.", 1}}},
  };
  for (const Row& r : rows) {
    TempDir dir;
    WriteBytes(dir / "plan.dxf", r.drawing);
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << r.name;
    std::string xml = ReadBytes(dir / "plan-trans1.xlf");
    EXPECT_EQ(Count(xml, "<trans-unit "), r.units) << r.name << "\n" << xml;
    for (const auto& [source, target] : r.targets) xml = Translate(xml, source, target);
    WriteBytes(dir / "plan-trans1.xlf", xml);
    ReconstructDxf(host, {dir.str(), {"plan-trans1.xlf"}});
    EXPECT_NE(host.log.find("DXF File successfully created!"), std::string::npos) << r.name << "\n"
                                                                                  << host.log;
    const std::string rebuilt = ReadBytes(dir / "plan-trans.dxf");
    for (const auto& [line, n] : r.times)
      EXPECT_EQ(Count(rebuilt, "\r\n" + line + "\r\n"), n) << r.name << ": " << line;
  }
}

// A cell whose unit the file lacks keeps the drawing's text in every copy, as the drawing beside
// the file gives it: its copies stand far from the drawn copy that offered it.
TEST(XliffCopies, AMissingUnitKeepsItsSourceTextInEveryCopy) {
  TempDir dir;
  WriteBytes(dir / "plan.dxf", SectionedDrawing({}, kTableBlock, kTable, kTableObjects));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok());
  std::string xml = Translate(ReadBytes(dir / "plan-trans1.xlf"), "Steel", "Stahl");
  const std::size_t source = xml.find("<source>Title</source>");
  ASSERT_NE(source, std::string::npos);
  const std::size_t from = xml.rfind("<trans-unit", source);
  xml.erase(from, xml.find("</trans-unit>", source) + 13 - from);
  WriteBytes(dir / "plan-trans1.xlf", xml);
  ReconstructDxf(host, {dir.str(), {"plan-trans1.xlf"}});
  EXPECT_NE(host.log.find("the drawing keeps its source text"), std::string::npos) << host.log;
  const std::string rebuilt = ReadBytes(dir / "plan-trans.dxf");
  EXPECT_EQ(Count(rebuilt, "\r\nTitle\r\n"), 5u);
  EXPECT_EQ(Count(rebuilt, "\r\n\\pxqc;Stahl\\PGrade 2\r\n"), 1u);
}

// The drawn copy is the unit a table cell is offered in; its note names the table and the cell,
// as the translator finds them in a CAD program, not the anonymous block.
TEST(XliffCopies, TheDrawnCopyOfACellIsNamedByItsTableAndCell) {
  auto table = kTable;
  const auto marker = std::find(table.begin(), table.end(), "AcDbTable");
  ASSERT_NE(marker, table.end());
  table.insert(marker + 1, {" 91", "2", " 92", "1"});  // two rows of one column
  TempDir dir;
  WriteBytes(dir / "plan.dxf", SectionedDrawing({}, kTableBlock, table, kTableObjects));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok());
  const std::string xml = ReadBytes(dir / "plan-trans1.xlf");
  // The second cell holds two paragraphs: its group and each of its units carry the note.
  for (const auto& [note, n] :
       {std::pair{">Table cell, row 1, column 1 of table 9C; layer 0; block *T1", 1u},
        std::pair{">Table cell, row 2, column 1 of table 9C; layer 0; block *T1", 3u}})
    EXPECT_EQ(Count(xml, note), n) << note << "\n" << xml;
  EXPECT_EQ(Count(xml, "Paragraph text"), 0u) << xml;
}

}  // namespace
}  // namespace verbadraft::xliff
