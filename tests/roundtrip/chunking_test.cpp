// Long values cut into chunks as the drawing stores them.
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

// Paragraph texts are cut into code-3 chunks of 254 characters before a final code-1 line, and
// table cells into code-2 chunks of 250. For 600 characters, 254 + 254 go to two code-3 lines and
// the remaining 92 to code 1. At exactly 508 the code-1 line is left empty, and at 254 nothing is
// cut.
TEST(Reconstruction, ParagraphTextsAndTableCellsAreCutIntoChunks) {
  const std::string a254(254, 'a'), b254(254, 'b'), c92(92, 'c');
  const std::string a250(250, 'a'), b250(250, 'b');
  // Wraps a value in an MTEXT entity with its subclass markers, so the rows differ only in the
  // value.
  auto mtext = [](const std::string& value) {
    return Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  1", value});
  };
  // The table lines up to code 171 are the same in every row; only the cell groups after them
  // vary.
  auto table = [](const std::vector<std::string>& cells) {
    return Join(std::vector<std::string>{"  0", "ACAD_TABLE", "100", "AcDbBlockReference", "  2",
                                         "*T1", "100", "AcDbTable", "171", "1"} +
                cells);
  };
  // Each row gives the trans2 value fed to the rebuild and the exact group lines that must come
  // back.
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
      // Readers that decode each chunk alone would show a cut escape as text.
      {"an escape is never cut", mtext(a250 + "\\U+56FEx"),
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3", a250, "  1",
             "\\U+56FEx"})},
      {"nor a code", mtext(std::string(253, 'a') + "\\Px"),
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3", std::string(253, 'a'),
             "  1", "\\Px"})},
      {"an escaped backslash ends a chunk whole", mtext(std::string(252, 'a') + "\\\\U+56FE"),
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3",
             std::string(252, 'a') + "\\\\", "  1", "U+56FE"})},
      {"OPEN: is never cut", mtext("OPEN:" + a254 + b254), mtext("OPEN:" + a254 + b254)},
      {"a single-line text is never cut",
       Join({"  0", "TEXT", "100", "AcDbEntity", "100", "AcDbText", "  1", a254 + b254}),
       Join({"  0", "TEXT", "100", "AcDbEntity", "100", "AcDbText", "  1", a254 + b254})},
      {"bare group codes keep their padding",
       Join({"0", "MTEXT", "100", "AcDbMText", "1", a254 + "x"}),
       Join({"0", "MTEXT", "100", "AcDbMText", "3", a254, "1", "x"})},
      // Extraction held the chunks back as empty lines; the value is cut afresh without them.
      {"held-back chunks are left out",
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3", "", "  3", "", "  1",
             a254 + "x"}),
       Join({"  0", "MTEXT", "100", "AcDbEntity", "100", "AcDbMText", "  3", a254, "  1", "x"})},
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
  // An escape or code that would cross the 254 mark starts the next chunk instead. 250 a's plus
  // the 7-character \U+56FE make 257, so the chunk ends after the a's, and 253 a's plus \P make
  // 255. An escaped backslash pair after 252 a's fills the chunk to exactly 254, leaving U+56FE as
  // plain text.
  for (const auto& r : rows) EXPECT_EQ(Rebuild("", r.trans2), r.want) << r.name;
}

// The same rule holds under an AC1021 header for a character above FFFF. After 253 a's it does not
// fit whole in the chunk, so it opens the code-1 line.
TEST(Reconstruction, ChunksNeverCutACharacterAboveFFFF) {
  const std::string a253(253, 'a');
  RecordingHost host;
  EXPECT_EQ(RebuildBelow(Header("AC1021"), "",
                         Join({"  0", "MTEXT", "100", "AcDbMText", "  1", a253 + "😀x"}), host),
            Join({"  0", "MTEXT", "100", "AcDbMText", "  3", a253, "  1", "😀x"}));
}

// Only a line of a single space is emptied; two spaces stay as they are, unlike code-3 values,
// where any run of spaces comes back empty.
TEST(Reconstruction, OneSpaceLinesComeBackEmpty) {
  EXPECT_EQ(Rebuild("", Join({"999", " ", "999", "  "})), Join({"999", "", "999", "  "}));
}

}  // namespace
}  // namespace verbadraft
