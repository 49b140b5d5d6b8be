// Drawings with structural copies for the tests: a table with its drawn copy and its table
// content, dimensions with their drawn copies, in the sections where AutoCAD writes them.
#pragma once

#include <string>
#include <vector>

#include "roundtrip/drawings.h"

namespace verbadraft::testing {

using V = std::vector<std::string>;

inline std::string JoinLines(const V& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A drawing with the sections where copies and their owners stand.
inline std::string SectionedDrawing(const V& classes, const V& blocks, const V& entities,
                                    const V& objects) {
  V lines = {"  0",    "SECTION", "  2",          "HEADER", "  9",       "$ACADVER", "  1",
             "AC1027", "  9",     "$DWGCODEPAGE", "  3",    "ANSI_1252", "  0",      "ENDSEC"};
  auto section = [&](const char* name, const V& body) {
    lines = lines + V{"  0", "SECTION", "  2", name} + body + V{"  0", "ENDSEC"};
  };
  section("CLASSES", classes);
  section("BLOCKS", blocks);
  section("ENTITIES", entities);
  section("OBJECTS", objects);
  return JoinLines(lines + V{"  0", "EOF"});
}

inline V Block(const std::string& name, const V& content) {
  return V{"  0", "BLOCK", "  5", "A6", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockBegin",
           "  2", name,    " 70", "1",  "  3", name,         "  1", ""} +
         content + V{"  0", "ENDBLK", "100", "AcDbEntity", "100", "AcDbBlockEnd"};
}

inline V MText(const std::string& handle, const std::string& text) {
  return {"  0",       "MTEXT", "  5", handle, "100", "AcDbEntity", "  8", "0",   "100",
          "AcDbMText", " 10",   "1.0", " 20",  "2.0", " 40",        "2.5", "  1", text};
}

inline V CellValue(const std::string& text) {
  return {"301", "CELL_VALUE", " 93", "2", " 90", "4",  "  1", text,
          " 94", "0",          "300", "",  "302", text, "304", "ACVALUE_END"};
}

// A table as AutoCAD 2013 writes it: its drawn copy *T1, the cells in the entity, and the table
// content reached through the table's extension dictionary and a record in it.
inline const V kTableBlock =
    Block("*T1", MText("9E", "Title") + MText("9F", "\\pxqc;Steel\\PGrade 2"));
inline const V kTable = V{"  0", "ACAD_TABLE", "  5", "9C",        "102", "{ACAD_XDICTIONARY",
                          "360", "B2",         "102", "}",         "330", "1F",
                          "100", "AcDbEntity", "  8", "0",         "100", "AcDbBlockReference",
                          "  2", "*T1",        "100", "AcDbTable", "171", "1"} +
                        CellValue("Title") + V{"171", "1"} + CellValue("Steel\\PGrade 2");
inline const V kTableObjects = {"  0", "DICTIONARY",
                                "  5", "B2",
                                "330", "9C",
                                "100", "AcDbDictionary",
                                "  3", "ACAD_XREC_ROUNDTRIP",
                                "360", "B3",
                                "  0", "XRECORD",
                                "  5", "B3",
                                "102", "{ACAD_REACTORS",
                                "330", "B2",
                                "102", "}",
                                "330", "B2",
                                "100", "AcDbXrecord",
                                "360", "AF",
                                "  0", "TABLECONTENT",
                                "  5", "AF",
                                "330", "B3",
                                "100", "AcDbLinkedData",
                                "  1", "",
                                "100", "AcDbLinkedTableData",
                                "300", "VALUE",
                                " 93", "2",
                                " 90", "4",
                                "  1", "Title",
                                "300", "",
                                "302", "Title",
                                "304", "ACVALUE_END"};

inline V Dimension(const std::string& handle, const std::string& block, const V& text) {
  return V{"  0", "DIMENSION",     "  5", handle, "100", "AcDbEntity", "  8", "0",
           "100", "AcDbDimension", "  2", block,  " 10", "1.0",        " 20", "2.0"} +
         text + V{"  3", "Standard", "100", "AcDbAlignedDimension"};
}

}  // namespace verbadraft::testing
