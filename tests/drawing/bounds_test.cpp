// The preview against drawings made to hang it, exhaust its memory or break its picture: each
// kind ends within the preview's work, with the note that says what was left out, and every
// picture is well-formed XML, whatever names, handles and report fields hold.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <chrono>
#include <functional>

#include "drawing/drawings.h"
#include "drawing/text_metrics.h"
#include "layout/fonts.h"

namespace verbadraft::drawing {
namespace {

using testing::TempDir;
using testing::WriteBytes;

bool WellFormed(const std::string& svg) {
  xmlDocPtr doc =
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "p.svg", nullptr,
                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlFreeDoc(doc);
  return doc != nullptr;
}

bool HasNote(const Geometry& g, const std::string& part) {
  for (const Note& n : g.notes)
    if (n.what.find(part) != std::string::npos) return true;
  return false;
}

// n pieces, as groups ('|' between them) or as one value.
std::string Repeat(int n, const std::function<std::string(int)>& piece, const char* between = "|") {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? between : "") + piece(i);
  return s;
}

// A block of one object and block arrays of it nested three deep, 1000 copies each.
std::string NestedArrays(const std::string& innermost) {
  return "0|BLOCK|2|A|10|0|20|0|" + innermost +
         "0|ENDBLK|0|BLOCK|2|B|10|0|20|0|0|INSERT|8|0|2|A|70|1000|44|1|0|ENDBLK|"
         "0|BLOCK|2|C|10|0|20|0|0|INSERT|8|0|2|B|70|1000|45|1|0|ENDBLK";
}

// A work small enough for the cases to run out of it quickly; the bounds are the same.
constexpr std::uint64_t kBudget = 100'000;
const char* const kRanOut =
    "work ran out (the drawing holds more than a viewer can show): 1 object";

struct CraftedCase {
  const char* name;
  std::string blocks, entities;
  const char* note;  // a part of a note the drawing must get; none for a drawing drawn whole
  std::function<void(const Geometry&)> check;
};

class CraftedCases : public ::testing::TestWithParam<CraftedCase> {};

TEST_P(CraftedCases, EndBoundedWithTheirNote) {
  const CraftedCase& c = GetParam();
  const auto start = std::chrono::steady_clock::now();
  const Geometry g = Read(Drawing("", c.blocks, c.entities), kBudget);
  const std::string svg = Svg(g);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  if (c.note)
    EXPECT_TRUE(HasNote(g, c.note)) << (g.notes.empty() ? "no note" : g.notes[0].what);
  else
    for (const Note& n : g.notes) ADD_FAILURE() << "note: " << n.what;
  EXPECT_LE(AllPoints(g).size(), kBudget);
  EXPECT_TRUE(WellFormed(svg)) << svg.substr(0, 2000);
  if (c.check) c.check(g);
}

// The whole unit curve: the parameters, however large, were taken modulo a turn.
void WholeUnitCurve(const Geometry& g) {
  EXPECT_NEAR(g.extents.min_x, -1, 1e-3);
  EXPECT_NEAR(g.extents.max_x, 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, CraftedCases,
    ::testing::Values(
        CraftedCase{"ellipse_parameters_past_a_turns_precision", "",
                    "0|ELLIPSE|8|0|10|0|20|0|11|1|21|0|40|1|41|1e20|42|1e20", nullptr,
                    WholeUnitCurve},
        CraftedCase{"hatch_arc_edge_angles_past_a_turns_precision", "",
                    "0|HATCH|8|0|2|SOLID|70|1|91|1|92|0|93|1|72|2|10|0|20|0|40|1|50|1e20|51|1e20|"
                    "73|1|97|0",
                    nullptr, WholeUnitCurve},
        CraftedCase{"arc_angles_of_1e300", "", "0|ARC|8|0|10|0|20|0|40|1|50|1e300|51|-1e300",
                    nullptr, nullptr},
        CraftedCase{"block_arrays_of_arrays_over_a_text",
                    NestedArrays("0|TEXT|8|0|10|0|20|0|40|1|1|x|"), "0|INSERT|8|0|2|C|70|1000",
                    kRanOut, [](const Geometry& g) { EXPECT_FALSE(g.layers.at(0).texts.empty()); }},
        // Found by the preview's fuzz target: copies that draw nothing are work too.
        CraftedCase{"block_arrays_of_arrays_of_a_block_not_defined",
                    "0|BLOCK|2|B|10|0|20|0|0|INSERT|8|0|2|NOWHERE|70|1000|0|ENDBLK|"
                    "0|BLOCK|2|C|10|0|20|0|0|INSERT|8|0|2|B|70|1000|0|ENDBLK",
                    "0|INSERT|8|0|2|C|70|1000", kRanOut, nullptr},
        CraftedCase{"block_arrays_of_arrays_over_an_empty_block", NestedArrays(""),
                    "0|INSERT|8|0|2|C|70|1000", kRanOut, nullptr},
        CraftedCase{"blocks_doubled_31_times",
                    "0|BLOCK|2|D0|10|0|20|0|0|LINE|8|0|10|0|20|0|11|1|21|0|0|ENDBLK|" +
                        Repeat(31,
                               [](int i) {
                                 return "0|BLOCK|2|D" + std::to_string(i + 1) +
                                        "|10|0|20|0|0|INSERT|8|0|2|D" + std::to_string(i) +
                                        "|70|2|44|1|0|ENDBLK";
                               }),
                    "0|INSERT|8|0|2|D31", kRanOut, nullptr},
        CraftedCase{
            "an_array_of_lines_316_by_316",
            "0|BLOCK|2|L|10|0|20|0|" +
                Repeat(10, [](int) { return std::string("0|LINE|8|0|10|0|20|0|11|1|21|1"); }) +
                "|0|ENDBLK",
            "0|INSERT|8|0|2|L|70|316|71|316|44|2|45|2", kRanOut, nullptr},
        CraftedCase{"a_long_spline_in_an_array",
                    "0|BLOCK|2|S|10|0|20|0|0|SPLINE|8|0|70|0|71|3|" +
                        Repeat(2000,
                               [](int i) {
                                 return "10|" + std::to_string(i) + "|20|" + std::to_string(i % 7);
                               }) +
                        "|0|ENDBLK",
                    "0|INSERT|8|0|2|S|70|100|71|100|44|1|45|1", kRanOut, nullptr},
        CraftedCase{
            "a_polyline_of_50000_bulges", "",
            "0|LWPOLYLINE|8|0|90|50000|70|0|" +
                Repeat(50000, [](int i) { return "10|" + std::to_string(i) + "|20|0|42|1"; }),
            kRanOut,
            // Its points are counted as they are made, not all made and then dropped.
            [](const Geometry& g) { EXPECT_TRUE(AllPoints(g).empty()); }},
        CraftedCase{"a_hatch_of_20000_arcs", "",
                    "0|HATCH|8|0|2|SOLID|70|1|91|1|92|0|93|20000|" +
                        Repeat(20000,
                               [](int i) {
                                 return "72|2|10|" + std::to_string(i) +
                                        "|20|0|40|1|50|0|51|360|73|1";
                               }) +
                        "|97|0",
                    kRanOut, nullptr},
        CraftedCase{"a_line_across_every_double", "",
                    "0|LINE|8|0|10|-1.7e308|20|0|11|1.7e308|21|0|0|LINE|8|0|10|0|20|0|11|1|21|1",
                    "LINE skipped: a point beyond the extents a picture can have",
                    [](const Geometry& g) { EXPECT_EQ(AllPoints(g).size(), 2u); }},
        CraftedCase{"paragraph_codes_with_numbers_past_any_int", "",
                    "0|MTEXT|8|0|10|0|20|0|40|1|1|\\C99999999999999999999;a \\c-1e300;b "
                    "\\C-5;c",
                    nullptr, [](const Geometry& g) { EXPECT_EQ(g.layers.at(0).texts.size(), 3u); }},
        CraftedCase{
            "a_paragraph_in_2000_fonts", "",
            "0|MTEXT|8|0|10|0|20|0|40|1|1|" +
                Repeat(
                    2000, [](int i) { return "{\\Ffont" + std::to_string(i) + ".ttf;x}"; }, ""),
            nullptr, [](const Geometry& g) { EXPECT_FALSE(g.layers.at(0).texts.empty()); }}),
    [](const auto& info) { return info.param.name; });

TEST(Bounds, AReadingStopsWhenItIsNoLongerWanted) {
  // Asked while the lines are read and while blocks are drawn, with the share of the file read.
  TempDir dir;
  WriteBytes(dir / "d.dxf", Drawing("", NestedArrays(""), "0|INSERT|8|0|2|C|70|1000"));
  int asked = 0;
  EXPECT_THROW(ReadDrawing(dir / "d.dxf", kWorkBudget,
                           [&](double share) {
                             EXPECT_GE(share, 0.0);
                             EXPECT_LE(share, 1.0);
                             return ++asked < 3;
                           }),
               Cancelled);
  EXPECT_EQ(asked, 3);
}

TEST(Bounds, NamesHandlesAndReportFieldsAreReadAsTextsAndWellFormed) {
  // A layer named in the drawing's code page, and one with an escape and markup characters.
  const std::string cp1251 = Drawing("0|LAYER|2|\xF1\xF2\xE5\xED\xFB|70|0|62|1", "",
                                     "0|LINE|5|2A|8|\xF1\xF2\xE5\xED\xFB|10|0|20|0|11|1|21|1|0|"
                                     "TEXT|5|2B|8|x\\U+0416<&\">|10|0|20|0|40|1|1|a",
                                     "9|$ACADVER|1|AC1015|9|$DWGCODEPAGE|3|ANSI_1251");
  std::string svg = Svg(Read(cp1251));
  EXPECT_TRUE(WellFormed(svg));
  EXPECT_NE(svg.find("data-layer=\"стены\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("data-layer=\"xЖ&lt;&amp;&quot;&gt;\""), std::string::npos) << svg;

  // Bytes that are no UTF-8 in a drawing of UTF-8 texts and in a check report.
  TempDir dir;
  WriteBytes(dir / "c.csv",
             "unit,handle,object,layer,problem,detail,source,translation\n"
             "1,2\xFF,TEXT,0,too-wide,\xC0\xAF wider,\\U+0041\xED\xA0\x80,\xEF\xBF\xBF\x01ok\n");
  const auto findings = ReadCheckReport(dir / "c.csv");
  const Geometry g = Read(Drawing("", "", "0|TEXT|5|2\xFF|8|L\xFF|10|0|20|0|40|1|1|t\xE9xt"));
  svg = Svg(g, findings);
  EXPECT_TRUE(WellFormed(svg)) << svg;
  EXPECT_EQ(MarksOf(g, findings).size(), 1u);  // the handles match as read
  EXPECT_NE(svg.find("data-layer=\"L\uFFFD\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>too-wide: \uFFFD\uFFFD wider\nA\uFFFD"), std::string::npos) << svg;
}

TEST(Bounds, ANarrowedTextIsScaledAlongItsBaselineToItsMeasuredWidth) {
  // A text in the face the picture names, at half its width: viewers that ignore textLength
  // draw it at the scale, browsers stretch it to the textLength before the scale.
  const Geometry g = Read(Drawing("0|STYLE|2|NARROW|3|DejaVuSans.ttf|41|0.5", "",
                                  "0|TEXT|8|0|10|0|20|0|40|2|41|0.5|7|NARROW|1|Emergency exit|"
                                  "0|TEXT|8|0|10|0|20|5|40|2|7|NARROW|1|Emergency exit"));
  const TextRun& t = g.layers.at(0).texts.at(0);
  layout::FontCatalog fonts;
  const double natural = MeasureText(fonts.Family("DejaVu Sans"), "Emergency exit", 2);
  EXPECT_NEAR(t.width, natural * 0.5, 1e-9);
  // A text that leaves its width factor out has the format's 1, not its style's, as the
  // rebuild's check measures it.
  EXPECT_NEAR(g.layers.at(0).texts.at(1).width, natural, 1e-9);
  EXPECT_NEAR(t.x_scale, 0.5, 1e-9);
  const std::string svg = Svg(g);
  EXPECT_NE(svg.find("transform=\"matrix(0.5 0 0 1 0 0)\""), std::string::npos) << svg;
  char length[64];
  std::snprintf(length, sizeof length, "textLength=\"%.6f", natural);
  EXPECT_NE(svg.find(std::string(length).substr(0, 20)), std::string::npos) << svg;
}

}  // namespace
}  // namespace verbadraft::drawing
