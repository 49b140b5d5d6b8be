// The preview's reading of drawings into geometry and its SVG picture: a table of geometry
// cases with the coordinates or SVG fragments they must give, a table of damaged objects that
// are skipped with a note, and the check report's marks.
#include "drawing/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "codec/error.h"
#include "drawing/drawings.h"
#include "drawing/text_metrics.h"
#include "layout/fonts.h"
#include "support/files.h"

namespace verbadraft::drawing {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// The width the fitting measures for a text in the default style's font ("txt"), width
// factor 1: what the picture's textLength must say.
double Measured(const std::string& text, double height) {
  // Built on the first call and kept for every later one, so all cases measure with the same
  // catalog.
  static layout::FontCatalog fonts;
  // The result is the width the cases compare against; for example, Measured("ab", 2) is the width
  // of "ab" at height 2 in the "txt" style font.
  return MeasureText(fonts.StyleFont("txt"), text, height);
}

// Walks every path of every layer and returns one only when there is exactly one in the whole
// geometry; no paths, or two or more, give nullptr, so a caller's ASSERT_NE checks the count as
// well.
const Path* OnlyPath(const Geometry& g) {
  const Path* found = nullptr;
  for (const Layer& l : g.layers)
    for (const Path& p : l.paths) {
      // A second path has turned up, so there is no single path.
      if (found) return nullptr;
      found = &p;
    }
  return found;
}

// Group code and value pairs joined by "|": a LINE on layer 0 from (0,0) to (1,0), one unit along
// x. Blocks below reuse it, so their transformed copies are easy to trace.
const std::string kLine = "0|LINE|8|0|10|0|20|0|11|1|21|0";

// The name becomes the test's name, the three strings are the section bodies handed to Drawing,
// and check inspects the read geometry together with its rendered SVG.
struct GeometryCase {
  const char* name;
  std::string layers, blocks, entities;
  std::function<void(const Geometry&, const std::string& svg)> check;
};

class GeometryCases : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryCases, Draws) {
  const GeometryCase& c = GetParam();
  // Drawing joins the three sections into one drawing, which Read turns into layers of paths and
  // text runs with extents and notes.
  const Geometry g = Read(Drawing(c.layers, c.blocks, c.entities));
  // Every case here is well formed, so any note about a skipped object is a failure, printed with
  // its line and reason.
  for (const Note& n : g.notes) ADD_FAILURE() << "note: line " << n.line << ": " << n.what;
  // The SVG is rendered from the same geometry before the case's own checks run.
  c.check(g, Svg(g));
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, GeometryCases,
    ::testing::
        Values(GeometryCase{"bulge_semicircle_below_its_chord", "", "",
                            "0|LWPOLYLINE|8|0|90|2|70|0|10|0|20|0|42|1|10|10|20|0",
                            [](const Geometry& g, const std::string&) {
                              // A positive bulge turns counter-clockwise from start to end.
                              EXPECT_TRUE(HasPointNear(g, {5, -5}));
                              // Bulge 1 is a half circle on the chord (0,0)-(10,0): radius 5,
                              // centre (5,0), so the lowest point is (5,-5) and nothing rises
                              // above the chord.
                              EXPECT_NEAR(g.extents.min_y, -5, 1e-6);
                              EXPECT_NEAR(g.extents.max_y, 0, 1e-6);
                            }},
               GeometryCase{"negative_bulge_quarter_arc_above", "", "",
                            "0|LWPOLYLINE|8|0|90|2|70|0|10|0|20|0|42|-0.41421356|10|10|20|0",
                            [](const Geometry& g, const std::string&) {
                              // 90 degrees clockwise: centre (5,-5), the arc's top at (5, 2.071).
                              EXPECT_NEAR(g.extents.max_y, 5 * std::sqrt(2.0) - 5, 1e-3);
                              // -0.41421356 is minus tan 22.5°, a 90° arc. A chord of 10 gives
                              // radius 10/(2 sin 45°) ≈ 7.071 and centre (5,-5), so the top is at
                              // -5 + 7.071, and the ends keep min_y at 0.
                              EXPECT_NEAR(g.extents.min_y, 0, 1e-6);
                            }},
               GeometryCase{"wide_polyline_is_a_filled_band", "", "",
                            "0|LWPOLYLINE|8|0|90|2|70|0|43|2|10|0|20|0|10|10|20|0",
                            [](const Geometry& g, const std::string& svg) {
                              // Group 43 gives the whole polyline a width of 2, so the band
                              // reaches 1 above and 1 below the line along y 0.
                              EXPECT_NEAR(g.extents.min_y, -1, 1e-9);
                              EXPECT_NEAR(g.extents.max_y, 1, 1e-9);
                              // The band is rendered as a black filled shape.
                              EXPECT_NE(svg.find("fill=\"#000000\""), std::string::npos);
                            }},
               GeometryCase{
                   "nested_rotated_inserts_with_a_column_array", "",
                   "0|BLOCK|2|A|10|0|20|0|" + kLine +
                       "|0|ENDBLK|0|BLOCK|2|B|10|0|20|0|0|INSERT|8|0|2|A|10|10|20|0|50|90|0|"
                       "ENDBLK",
                   "0|INSERT|8|0|2|B|10|100|20|0|41|2|42|2|70|2|44|50",
                   [](const Geometry& g, const std::string&) {
                     // A turned up at (10,0) in B; B doubled at (100,0) and, 50 further,
                     // once more (the spacing is not scaled).
                     EXPECT_TRUE(HasPointNear(g, {120, 0}));
                     EXPECT_TRUE(HasPointNear(g, {120, 2}));
                     EXPECT_TRUE(HasPointNear(g, {170, 0}));
                     EXPECT_TRUE(HasPointNear(g, {170, 2}));
                     // Two copies of a two-point line give exactly four points, so neither the
                     // array nor the nesting adds any other.
                     EXPECT_EQ(AllPoints(g).size(), 4u);
                   }},
               GeometryCase{"insert_base_point_and_mirrored_extrusion", "",
                            "0|BLOCK|2|A|10|5|20|5|0|LINE|8|0|10|5|20|5|11|6|21|5|0|ENDBLK",
                            "0|INSERT|8|0|2|A|10|10|20|0|210|0|220|0|230|-1",
                            [](const Geometry& g, const std::string&) {
                              // Seen from below, the object's x axis points the other way.
                              EXPECT_TRUE(HasPointNear(g, {-10, 0}));
                              // Relative to the base point (5,5), the line runs from (0,0) to
                              // (1,0). Placed at x 10 under extrusion -z, with world x reversed,
                              // it lands from (-10,0) to (-11,0).
                              EXPECT_TRUE(HasPointNear(g, {-11, 0}));
                            }},
               GeometryCase{
                   "clamped_quadratic_spline", "", "",
                   "0|SPLINE|8|0|70|8|71|2|72|6|73|3|40|0|40|0|40|0|40|1|40|1|40|1|10|0|20|0|"
                   "10|5|20|10|10|10|20|0",
                   [](const Geometry& g, const std::string&) {
                     // Degree 2 with knots 0,0,0,1,1,1 is one quadratic Bézier on (0,0), (5,10),
                     // (10,0). At t 0.5 it gives x = 0.5·5 + 0.25·10 = 5 and y = 0.5·10 = 5, which
                     // is also its highest point.
                     EXPECT_TRUE(HasPointNear(g, {0, 0}, 1e-9));
                     EXPECT_TRUE(HasPointNear(g, {5, 5}, 1e-9));  // halfway
                     EXPECT_TRUE(HasPointNear(g, {10, 0}, 1e-9));
                     EXPECT_NEAR(g.extents.max_y, 5, 1e-9);
                   }},
               GeometryCase{"spline_through_fit_points", "", "",
                            "0|SPLINE|8|0|70|8|71|3|74|3|11|0|21|0|11|5|21|3|11|10|21|0",
                            [](const Geometry& g, const std::string&) {
                              // The curve passes exactly through the middle fit point (5,3).
                              // Between fit points it may rise slightly above it, hence the looser
                              // bound on max_y.
                              EXPECT_TRUE(HasPointNear(g, {5, 3}, 1e-9));
                              EXPECT_NEAR(g.extents.max_y, 3, 0.1);
                            }},
               GeometryCase{
                   "frozen_and_off_layers_are_not_drawn",
                   "0|LAYER|2|FROZEN|70|1|62|1|0|LAYER|2|OFF|70|0|62|-3|0|LAYER|2|ON|70|0|62|5",
                   "0|BLOCK|2|A|10|0|20|0|0|LINE|8|ON|10|0|20|0|11|0|21|7|0|ENDBLK",
                   "0|LINE|8|FROZEN|10|0|20|0|11|9|21|0|0|LINE|8|off|10|0|20|0|11|8|21|0|"
                   "0|LINE|8|ON|10|0|20|0|11|1|21|0|0|INSERT|8|FROZEN|2|A|10|50|20|0|"
                   "0|INSERT|8|OFF|2|A|10|60|20|0",
                   [](const Geometry& g, const std::string& svg) {
                     // A frozen block reference hides all it holds; one on an off layer
                     // still shows its objects of other layers.
                     EXPECT_NEAR(g.extents.max_x, 60, 1e-9);
                     // FROZEN has flag 70 set to 1 and OFF a negative colour. The block's line
                     // runs from (0,0) to (0,7), so a drawn reference at x 50 would give (50,7).
                     EXPECT_FALSE(HasPointNear(g, {50, 7}));
                     EXPECT_TRUE(HasPointNear(g, {60, 7}));
                     // Only the ON line (0,0)-(1,0) and the copy from (60,0) to (60,7) remain. The
                     // lines ending at (9,0) and at (8,0), the latter on layer "off", are both
                     // left out.
                     EXPECT_EQ(AllPoints(g).size(), 4u);
                     // Each layer with drawn objects gets its own group; FROZEN, with nothing
                     // drawn, gets none.
                     EXPECT_NE(svg.find("<g data-layer=\"ON\">"), std::string::npos);
                     EXPECT_EQ(svg.find("<g data-layer=\"FROZEN\">"), std::string::npos);
                     // Colour 5 of layer ON is rendered blue.
                     EXPECT_NE(svg.find("stroke=\"#0000ff\""), std::string::npos);
                   }},
               GeometryCase{
                   "by_block_and_by_layer_colours", "0|LAYER|2|0|62|7|0|LAYER|2|GREEN|62|3",
                   "0|BLOCK|2|A|10|0|20|0|0|LINE|8|0|62|0|10|0|20|0|11|1|21|0|"
                   "0|LINE|8|0|10|0|20|1|11|1|21|1|0|ENDBLK",
                   "0|INSERT|8|GREEN|62|1|2|A|10|0|20|0|0|LINE|8|0|62|0|10|0|20|5|11|1|21|5",
                   [](const Geometry&, const std::string& svg) {
                     // ByBlock takes the reference's red; ByLayer on layer 0 takes the
                     // reference's layer, green; ByBlock outside blocks and colour 7 are
                     // black on the white sheet.
                     EXPECT_NE(svg.find("stroke=\"#ff0000\""), std::string::npos);
                     EXPECT_NE(svg.find("stroke=\"#00ff00\""), std::string::npos);
                     EXPECT_NE(svg.find("stroke=\"#000000\""), std::string::npos);
                     // The only objects drawn through the reference are the block's layer-0 lines,
                     // so a GREEN group shows that they are grouped under the reference's layer.
                     EXPECT_NE(svg.find("<g data-layer=\"GREEN\">"), std::string::npos);
                   }},
               GeometryCase{"leader_with_a_spline_path_runs_smoothly_through_its_vertices", "", "",
                            "0|LEADER|8|0|72|1|76|3|10|0|20|0|10|5|20|5|10|10|20|0",
                            [](const Geometry& g, const std::string&) {
                              // Through the vertices, and not along the straight segments.
                              EXPECT_TRUE(HasPointNear(g, {5, 5}, 1e-9));
                              // Group 72 set to 1 asks for a spline path. More than three points
                              // means the three vertices are joined by a sampled curve.
                              EXPECT_GT(AllPoints(g).size(), 3u);
                              // (2.5,2.5) is the midpoint of the straight segment from (0,0) to
                              // (5,5); the curve keeps more than 0.05 away from it.
                              EXPECT_FALSE(HasPointNear(g, {2.5, 2.5}, 0.05));
                            }},
               GeometryCase{
                   "hatch_pattern_lines_dashed_inside_their_boundary", "", "",
                   "0|HATCH|8|0|2|DASHES|70|0|91|1|92|2|72|0|73|1|93|4|10|0|20|0|10|10|20|0|"
                   "10|10|20|10|10|0|20|10|97|0|75|0|76|1|52|0|41|1|77|0|78|1|53|0|43|0|44|"
                   "1|45|0|46|3|79|2|49|2|49|-1|98|0",
                   [](const Geometry& g, const std::string&) {
                     // Lines at y 1, 4 and 7, dashes of 2 and gaps of 1 from x 0, cut by
                     // the boundary at x 10; the boundary itself is not drawn.
                     for (double y : {1.0, 4.0, 7.0})
                       for (double x : {0.0, 2.0, 3.0, 5.0, 9.0, 10.0})
                         EXPECT_TRUE(HasPointNear(g, {x, y}, 1e-9)) << x << "," << y;
                     // Each line has four dashes, [0,2], [3,5], [6,8] and [9,10] cut at the edge,
                     // each with two points: 3 lines × 4 dashes × 2 points.
                     EXPECT_EQ(AllPoints(g).size(), 3u * 4 * 2);
                     // (0,10) is a corner of the square boundary, which only clips and is not
                     // output.
                     EXPECT_FALSE(HasPointNear(g, {0, 10}, 1e-9));
                   }},
               GeometryCase{"paragraph_columns_side_by_side", "", "",
                            "0|MTEXT|8|0|10|0|20|0|40|1|41|10|71|1|1|aa\\Nbb\\Pcc|101|Embedded "
                            "Object|70|1|10|1|20|0|71|1|72|2|44|10|45|2",
                            [](const Geometry& g, const std::string&) {
                              // A column break starts the next column at the top, a column width
                              // and a gutter further right.
                              const auto& t = g.layers.at(0).texts;
                              // The \N column break and the \P paragraph break give three runs:
                              // "aa", "bb" and "cc".
                              ASSERT_EQ(t.size(), 3u);
                              EXPECT_EQ(t[1].text, "bb");
                              // A column width of 10 plus a gutter of 2 puts the second column at
                              // x 12.
                              EXPECT_NEAR(t[1].place.e, 12, 1e-9);
                              EXPECT_NEAR(t[1].place.f, t[0].place.f, 1e-9);
                              // "cc" follows "bb" in the same column, one line lower.
                              EXPECT_NEAR(t[2].place.e, 12, 1e-9);
                              EXPECT_LT(t[2].place.f, t[1].place.f);
                            }},
               GeometryCase{
                   "paragraph_columns_filled_to_their_height_and_linked_columns_as_wide", "", "",
                   // A drawing before 2018: dynamic columns of 3.5 in the ACAD extended data, two
                   // as written (the text fills three), the second column's text (2E) a
                   // paragraph text of its own, 64 wide.
                   "0|MTEXT|5|2D|8|0|10|0|20|0|40|1|41|64|71|1|1|a\\Pb\\Pc\\Pd\\Pe|1001|ACAD|"
                   "1000|ACAD_MTEXT_COLUMN_INFO_BEGIN|1070|75|1070|2|1070|76|1070|2|1070|48|1040|" +
                       std::to_string(Measured("aaa aaa", 1) * 1.05) +
                       "|1070|49|1040|2|1000|ACAD_MTEXT_COLUMN_INFO_END|"
                       "1000|ACAD_MTEXT_COLUMNS_BEGIN|1070|47|1070|2|1005|2E|"
                       "1000|ACAD_MTEXT_COLUMNS_END|1000|ACAD_MTEXT_DEFINED_HEIGHT_BEGIN|1070|46|"
                       "1040|3.5|1000|ACAD_MTEXT_DEFINED_HEIGHT_END|"
                       "0|MTEXT|5|2E|8|0|10|30|20|0|40|1|41|64|71|1|1|aaa aaa aaa",
                   [](const Geometry& g, const std::string&) {
                     const auto& t = g.layers.at(0).texts;
                     // Five lines of the first text ("a" to "e") plus two of the linked text make
                     // seven runs.
                     ASSERT_EQ(t.size(), 7u);
                     // Two lines fill the first column; the third starts the second at the top.
                     EXPECT_NEAR(t[1].place.e, 0, 1e-9);
                     EXPECT_NEAR(t[1].place.f, -1 - 5.0 / 3, 1e-9);
                     EXPECT_EQ(t[2].text, "c");
                     // The column width is 1.05 times the width of "aaa aaa", so the second
                     // column, one width and a gutter of 2 further on, starts right of 7.
                     EXPECT_GT(t[2].place.e, 7);
                     EXPECT_NEAR(t[2].place.f, -1, 1e-9);
                     EXPECT_NEAR(t[3].place.e, t[2].place.e, 1e-9);
                     EXPECT_EQ(t[4].text, "e");
                     // "e" starts the third column, two column steps from the left edge.
                     EXPECT_NEAR(t[4].place.e, 2 * t[2].place.e, 1e-9);
                     // The further column wraps at the column width, not at its own.
                     EXPECT_EQ(t[5].text, "aaa aaa");
                     EXPECT_EQ(t[6].text, "aaa");
                   }},
               GeometryCase{"paragraph_text_seen_from_below_is_mirrored", "", "",
                            // Extrusion -z: without a direction the text runs along world x, its
                            // lines going up; along world -x its lines go down.
                            "0|MTEXT|8|0|10|5|20|0|40|1|210|0|220|0|230|-1|1|ab|"
                            "0|MTEXT|8|0|10|-5|20|0|40|1|11|-1|21|0|210|0|220|0|230|-1|1|cd",
                            [](const Geometry& g, const std::string&) {
                              const auto& t = g.layers.at(0).texts;
                              ASSERT_EQ(t.size(), 2u);
                              // With no direction, x stays world +x (a 1) while y is mirrored (d
                              // -1). The insertion x of 5 is kept, and the first line sits one
                              // height from it at f 1.
                              EXPECT_NEAR(t[0].place.a, 1, 1e-9);
                              EXPECT_NEAR(t[0].place.d, -1, 1e-9);
                              EXPECT_NEAR(t[0].place.e, 5, 1e-9);
                              EXPECT_NEAR(t[0].place.f, 1, 1e-9);
                              // Direction (-1,0) turns x to world -x (a -1) with d 1. The
                              // insertion x of -5 is kept, and the first line lies one height
                              // below at f -1.
                              EXPECT_NEAR(t[1].place.a, -1, 1e-9);
                              EXPECT_NEAR(t[1].place.d, 1, 1e-9);
                              EXPECT_NEAR(t[1].place.e, -5, 1e-9);
                              EXPECT_NEAR(t[1].place.f, -1, 1e-9);
                            }},
               GeometryCase{"paragraph_text_background_fill_and_frame", "", "",
                            "0|MTEXT|8|0|10|0|20|0|40|2|90|17|63|1|45|1.5|1|ab",
                            [](const Geometry& g, const std::string&) {
                              const auto& paths = g.layers.at(0).paths;
                              // Group 90 asks for a background and group 63 gives it colour 1,
                              // red. The first path is the filled background and the second the
                              // unfilled frame.
                              ASSERT_EQ(paths.size(), 2u);
                              EXPECT_TRUE(paths[0].filled);
                              EXPECT_EQ(paths[0].color, 0xFF0000u);
                              EXPECT_FALSE(paths[1].filled);
                              // Half a text height (the fill scale's 0.5) around the text.
                              const double w = Measured("ab", 2);
                              // Height 2 gives a margin of 1. Top-left attachment puts the cap
                              // line at y 0, so the box's top-left corner is (-1,1) and its right
                              // edge is the text width plus 1.
                              EXPECT_TRUE(HasPointNear(g, {-1, 1}, 1e-9));
                              EXPECT_TRUE(HasPointNear(g, {w + 1, 1}, 1e-6));
                            }},
               GeometryCase{"clipped_image_framed_by_its_clip_boundary", "", "",
                            // Clip vertices in pixels from the top left pixel's centre, y down.
                            "0|IMAGE|8|0|10|0|20|0|11|1|21|0|12|0|22|1|13|100|23|50|280|1|71|2|"
                            "91|3|14|-0.5|24|-0.5|14|99.5|24|-0.5|14|49.5|24|49.5",
                            [](const Geometry& g, const std::string&) {
                              // The clip polygon is the single path, framing the image with its
                              // three vertices.
                              const Path* p = OnlyPath(g);
                              ASSERT_NE(p, nullptr);
                              ASSERT_EQ(p->loops.at(0).size(), 3u);
                              // The image is 100 by 50 one-unit pixels from (0,0) with v along +y.
                              // So corner (-0.5,-0.5) maps to (0,50), (99.5,-0.5) to (100,50) and
                              // (49.5,49.5) to (50,0).
                              EXPECT_TRUE(HasPointNear(g, {0, 50}, 1e-9));
                              EXPECT_TRUE(HasPointNear(g, {100, 50}, 1e-9));
                              EXPECT_TRUE(HasPointNear(g, {50, 0}, 1e-9));
                            }},
               GeometryCase{"view_box_is_the_extents_with_y_flipped", "", "",
                            "0|LINE|8|0|10|2|20|3|11|12|21|8",
                            [](const Geometry&, const std::string& svg) {
                              // With a margin of a fiftieth of the larger side.
                              EXPECT_NE(svg.find("viewBox=\"1.8 -8.2 10.4 5.4\""),
                                        std::string::npos);
                              // The line (2,3)-(12,8) spans 10 by 5, giving a margin of 10/50 =
                              // 0.2. So x runs from 1.8 over 10.4, and the y range 2.8 to 8.2,
                              // negated, gives -8.2 over 5.4; points are written with y negated.
                              EXPECT_NE(svg.find("d=\"M2 -3 L12 -8\""), std::string::npos);
                              // A white background fill lies under the drawing.
                              EXPECT_NE(svg.find("fill=\"#ffffff\""), std::string::npos);
                            }},
               GeometryCase{"right_aligned_text_ends_at_its_second_point", "", "",
                            "0|TEXT|5|2A|8|0|10|0|20|0|11|100|21|50|40|2|41|0.5|72|2|1|A&B <x>",
                            [](const Geometry& g, const std::string& svg) {
                              // Group 72 set to 2 right-aligns the text on the second point
                              // (100,50), and group 41 halves its width.
                              const TextRun& t = g.layers.at(0).texts.at(0);
                              const double w = Measured("A&B <x>", 2) * 0.5;
                              EXPECT_NEAR(t.width, w, 1e-9);
                              // Right alignment moves the start back by the whole width.
                              EXPECT_NEAR(t.place.e, 100 - w, 1e-9);
                              EXPECT_NEAR(t.place.f, 50, 1e-9);
                              // The ampersand and angle brackets are escaped in the SVG text.
                              EXPECT_NE(svg.find(">A&amp;B &lt;x&gt;</text>"), std::string::npos);
                              EXPECT_NE(svg.find("textLength="), std::string::npos);
                              // The handle from group 5 appears as a data-handle attribute.
                              EXPECT_NE(svg.find("data-handle=\"2A\""), std::string::npos);
                            }},
               GeometryCase{"rotated_text_and_control_codes", "", "",
                            "0|TEXT|8|0|10|5|20|5|40|1|50|90|1|%%c20 %%p1%%d",
                            [](const Geometry& g, const std::string&) {
                              // %%c, %%p and %%d become Ø, ± and °. Rotation 90 in group 50 turns
                              // the baseline to world +y: cos 90° = 0 and sin 90° = 1.
                              const TextRun& t = g.layers.at(0).texts.at(0);
                              EXPECT_EQ(t.text, "\u00D820 \u00B11\u00B0");
                              EXPECT_NEAR(t.place.a, 0, 1e-9);  // the baseline runs up
                              EXPECT_NEAR(t.place.b, 1, 1e-9);
                            }},
               GeometryCase{"mtext_wraps_at_its_width_and_breaks_paragraphs", "", "",
                            "0|MTEXT|8|0|10|0|20|0|40|1|41|" +
                                std::to_string(Measured("aaa aaa", 1) * 0.95) +
                                "|71|1|1|aaa aaa aaa\\Pddd",
                            [](const Geometry& g, const std::string&) {
                              const auto& texts = g.layers.at(0).texts;
                              // The width is 0.95 times that of "aaa aaa", so no two words fit on
                              // one line and each wraps alone; \P then puts "ddd" on its own line.
                              ASSERT_EQ(texts.size(), 4u);
                              const char* want[] = {"aaa", "aaa", "aaa", "ddd"};
                              for (int i = 0; i < 4; ++i) {
                                EXPECT_EQ(texts[i].text, want[i]);
                                EXPECT_NEAR(texts[i].place.e, 0, 1e-9);
                                // Top-left attachment: the first cap line at the insertion point,
                                // baselines 5/3 of the height apart.
                                EXPECT_NEAR(texts[i].place.f, -1 - i * 5.0 / 3, 1e-9);
                              }
                            }},
               GeometryCase{"mtext_breaks_between_cjk_characters", "", "",
                            "0|MTEXT|8|0|10|0|20|0|40|1|41|" +
                                std::to_string(Measured("\u4E2D\u6587", 1) * 1.05) +
                                "|71|1|1|\u4E2D\u6587\u4E2D\u6587\u4E2D",
                            [](const Geometry& g, const std::string&) {
                              const auto& texts = g.layers.at(0).texts;
                              // The width holds two of the characters, so five characters without
                              // spaces break into runs of 2, 2 and 1.
                              ASSERT_EQ(texts.size(), 3u);
                              EXPECT_EQ(texts[2].text, "\u4E2D");
                            }},
               GeometryCase{"mtext_inline_height_colour_and_centred_attachment", "", "",
                            "0|MTEXT|8|0|10|10|20|0|40|2|71|5|1|{\\H2x;\\C1big} small\\~x",
                            [](const Geometry& g, const std::string& svg) {
                              const auto& texts = g.layers.at(0).texts;
                              // The braces limit \H2x and \C1 to "big". The rest keeps height 2
                              // and the default colour, and \~ becomes a no-break space, so "small
                              // x" stays one run.
                              ASSERT_EQ(texts.size(), 2u);
                              EXPECT_EQ(texts[0].text, "big");
                              // \H2x doubles the base height of 2 to 4.
                              EXPECT_NEAR(texts[0].height, 4, 1e-9);
                              EXPECT_EQ(texts[0].color, 0xFF0000u);
                              EXPECT_EQ(texts[1].text, "small\u00A0x");
                              // The line is both runs plus the space between them, measured at the
                              // base height of 2 because it lies outside the braces.
                              const double line =
                                  texts[0].width + texts[1].width + Measured(" ", 2);
                              // Attachment 5 centres the line on the insertion x of 10.
                              EXPECT_NEAR(texts[0].place.e, 10 - line / 2, 1e-9);
                              EXPECT_NE(svg.find("fill=\"#ff0000\""), std::string::npos);
                            }},
               GeometryCase{"solid_hatch_with_a_hole_is_filled_even_odd", "", "",
                            "0|HATCH|8|0|10|0|20|0|30|0|2|SOLID|70|1|71|0|91|2|"
                            "92|3|72|0|73|1|93|4|10|0|20|0|10|10|20|0|10|10|20|10|10|0|20|10|97|0|"
                            "92|16|93|2|72|2|10|5|20|5|40|2|50|0|51|360|73|1|"
                            "72|1|10|7|20|5|11|7|21|5|97|0|75|0|76|1|98|0",
                            [](const Geometry& g, const std::string& svg) {
                              const Path* p = OnlyPath(g);
                              // The outer square and the inner circle loop form one filled path,
                              // not two.
                              ASSERT_NE(p, nullptr);
                              EXPECT_TRUE(p->filled);
                              EXPECT_EQ(p->loops.size(), 2u);
                              EXPECT_TRUE(HasPointNear(g, {5, 3}));  // the round hole's bottom
                              // Even-odd filling leaves the circle of radius 2 around (5,5) empty
                              // inside the square.
                              EXPECT_NE(svg.find("fill-rule=\"evenodd\""), std::string::npos);
                            }},
               GeometryCase{"dimension_drawn_through_its_block", "",
                            "0|BLOCK|2|*D1|10|0|20|0|0|LINE|8|0|10|3|20|4|11|5|21|4|0|ENDBLK",
                            "0|DIMENSION|8|0|2|*D1|10|0|20|0",
                            [](const Geometry& g, const std::string&) {
                              // Only the line from (3,4) to (5,4) in block *D1 appears; the
                              // dimension adds nothing of its own.
                              EXPECT_TRUE(HasPointNear(g, {3, 4}, 1e-9));
                              EXPECT_TRUE(HasPointNear(g, {5, 4}, 1e-9));
                            }},
               GeometryCase{
                   "attributes_drawn_and_invisible_ones_not", "",
                   "0|BLOCK|2|A|10|0|20|0|0|ATTDEF|8|0|10|0|20|0|40|1|1|def|2|TAG|70|0|"
                   "0|ENDBLK",
                   "0|INSERT|8|0|66|1|2|A|10|0|20|0|0|ATTRIB|8|0|10|1|20|1|40|1|1|shown|2|T|"
                   "70|0|0|ATTRIB|8|0|10|1|20|3|40|1|1|hidden|2|U|70|1|0|SEQEND",
                   [](const Geometry& g, const std::string&) {
                     const auto& texts = g.layers.at(0).texts;
                     // The ATTDEF text "def" in the block and the ATTRIB with flag 70 set to 1
                     // ("hidden") are both left out, leaving only the visible attribute.
                     ASSERT_EQ(texts.size(), 1u);
                     EXPECT_EQ(texts[0].text, "shown");
                   }}),
    [](const auto& info) { return info.param.name; });

// Each case holds section bodies for blocks and the entity, plus a fragment that the first note
// must contain.
struct DamagedCase {
  const char* name;
  std::string blocks, entity;
  const char* note;  // a part of the note the skipped object gets
};

class DamagedCases : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedCases, SkippedWithANote) {
  const DamagedCase& c = GetParam();
  // A good line after the damaged object is still drawn.
  const Geometry g = Read(Drawing("", c.blocks, c.entity + "|0|LINE|8|0|10|0|20|0|11|1|21|1"));
  // Reading does not throw on damage; it reports it as a note.
  ASSERT_FALSE(g.notes.empty());
  EXPECT_NE(g.notes[0].what.find(c.note), std::string::npos) << g.notes[0].what;
  // A note carries a positive line number into the input.
  EXPECT_GT(g.notes[0].line, 0u);
  // (1,1) is the good line's end, which shows that reading went on past the skipped object.
  EXPECT_TRUE(HasPointNear(g, {1, 1}, 1e-9));
}

// Blocks B0 to B(depth-1) each insert the next one a unit to the right, and the last holds kLine.
// Inserting B0 of Chain(31) runs through 32 blocks and draws (31,0) to (32,0).
std::string Chain(int depth) {
  std::string blocks;
  for (int i = 0; i < depth; ++i)
    blocks += "0|BLOCK|2|B" + std::to_string(i) + "|10|0|20|0|0|INSERT|8|0|2|B" +
              std::to_string(i + 1) + "|10|1|20|0|0|ENDBLK|";
  // Each block above ends with "|", so this last block joins them as further pairs.
  return blocks + "0|BLOCK|2|B" + std::to_string(depth) + "|10|0|20|0|" + kLine + "|0|ENDBLK";
}

// 1e999 overflows to infinity when read, so it fails like nan and x. The array of 100000 by 100000
// copies is noted for its size even though block NOWHERE is undefined. Chain(40) nests 41 blocks.
INSTANTIATE_TEST_SUITE_P(
    Drawing, DamagedCases,
    ::testing::Values(
        DamagedCase{"line_without_end_point", "", "0|LINE|8|0|10|0|20|0", "no end point"},
        DamagedCase{"point_without_y", "", "0|LINE|8|0|10|0|20|0|11|5", "lacks its group 21"},
        DamagedCase{"nan_coordinate", "", "0|LINE|8|0|10|nan|20|0|11|1|21|0", "no finite number"},
        DamagedCase{"infinite_radius", "", "0|CIRCLE|8|0|10|0|20|0|40|1e999", "no finite number"},
        DamagedCase{"text_in_a_number", "", "0|ARC|8|0|10|0|20|0|40|x|50|0|51|90",
                    "no finite number"},
        DamagedCase{"vertex_without_y", "", "0|LWPOLYLINE|8|0|90|2|10|0|20|0|10|5",
                    "without its y"},
        DamagedCase{"block_that_inserts_itself",
                    "0|BLOCK|2|SELF|10|0|20|0|0|INSERT|8|0|2|SELF|10|1|20|1|0|ENDBLK",
                    "0|INSERT|8|0|2|SELF|10|0|20|0", "inserts itself"},
        DamagedCase{"nesting_deeper_than_32", Chain(40), "0|INSERT|8|0|2|B0|10|0|20|0",
                    "nested deeper than 32"},
        DamagedCase{"undefined_block", "", "0|INSERT|8|0|2|NOWHERE|10|0|20|0", "does not define"},
        DamagedCase{"array_of_ten_billion", "",
                    "0|INSERT|8|0|2|NOWHERE|70|100000|71|100000|44|1|45|1", "an array of"},
        DamagedCase{"spline_of_degree_zero", "", "0|SPLINE|8|0|71|0|73|2|10|0|20|0|10|1|20|1",
                    "degree 0"},
        DamagedCase{"hatch_edge_of_unknown_type", "",
                    "0|HATCH|8|0|2|SOLID|70|1|91|1|92|0|93|1|72|9|97|0", "unknown type 9"},
        DamagedCase{"text_without_height", "", "0|TEXT|8|0|10|0|20|0|1|abc", "no height"}),
    [](const auto& info) { return info.param.name; });

TEST(Drawing, ANestingOf32IsDrawn) {
  // Thirty-two nested blocks are still drawn without a note, ending at (32,0).
  const Geometry g = Read(Drawing("", Chain(31), "0|INSERT|8|0|2|B0|10|0|20|0"));
  EXPECT_TRUE(g.notes.empty());
  EXPECT_TRUE(HasPointNear(g, {32, 0}, 1e-9));
}

TEST(Drawing, NothingToDrawGivesAValidEmptyPicture) {
  // Group 67 set to 1 puts the only line in paper space, so nothing is drawn and the extents stay
  // empty.
  const Geometry g = Read(Drawing("", "", "0|LINE|8|0|10|0|20|0|67|1|11|1|21|1"));
  EXPECT_TRUE(g.extents.Empty());
  const std::string svg = Svg(g);
  // With empty extents, the view box falls back to a unit square, and the picture says so while
  // still closing its svg element.
  EXPECT_NE(svg.find("viewBox=\"0 -1 1 1\""), std::string::npos);
  EXPECT_NE(svg.find("nothing to draw"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(Drawing, AFileThatIsNoDrawingIsRefusedNamingIt) {
  TempDir dir;
  // A short letter, nothing like a drawing, saved under a .dxf name.
  WriteBytes(dir / "notes.dxf", "Dear client,\r\nplease find\r\n");
  try {
    // The read must throw; reaching FAIL means it returned normally.
    ReadDrawing(dir / "notes.dxf");
    FAIL() << "no error";
  } catch (const Error& e) {
    // The error's description names the file.
    EXPECT_NE(e.Describe().find("notes.dxf"), std::string::npos) << e.Describe();
  }
}

TEST(Drawing, FindingsAreMarkedWithTheirProblemAndListedInTheLegend) {
  TempDir dir;
  // The file has a BOM, a header and two CRLF rows. Quoted fields keep their comma and line break,
  // and handle FF matches no object in the drawing.
  WriteBytes(dir / "d-trans-check.csv",
             "\xEF\xBB\xBFunit,handle,object,layer,problem,detail,source,translation\r\n"
             "1,2A,TEXT,0,too-wide,\"12% wider, at 0.7\",Door,\"Tür\r\nzwei\"\r\n"
             "2,FF,TEXT,0,untranslated,,Gone,Gone\r\n");
  const auto findings = ReadCheckReport(dir / "d-trans-check.csv");
  ASSERT_EQ(findings.size(), 2u);
  // The quotes are removed and the comma inside them is kept.
  EXPECT_EQ(findings[0].detail, "12% wider, at 0.7");
  // The CRLF inside the quotes stays part of the value.
  EXPECT_EQ(findings[0].translation, "Tür\r\nzwei");
  const Geometry g = Read(Drawing("", "", "0|TEXT|5|2A|8|0|10|0|20|0|40|1|1|Door"));
  const auto marks = MarksOf(g, findings);
  // Only the finding for handle 2A, the text "Door", gets a mark.
  ASSERT_EQ(marks.size(), 1u);
  // The text starts at (0,0) with height 1, and the frame reaches past it on the left.
  EXPECT_LT(marks[0].x, 0);
  EXPECT_LT(marks[0].y, -1);  // above the cap line, y down
  const std::string svg = Svg(g, findings);
  // The mark is stroked in the problem's colour. Its title holds the problem and detail, then the
  // source, then an arrow before the translation, whose CRLF becomes a line break.
  EXPECT_NE(svg.find("stroke=\"" + ProblemColor("too-wide") +
                     "\"><title>too-wide: 12% wider, at 0.7\nDoor\n\u2192 Tür\nzwei</title>"),
            std::string::npos)
      << svg;
  // The legend counts the marks for each problem and the findings that could not be placed.
  EXPECT_NE(svg.find(">too-wide (1)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1 not drawn in this picture</text>"), std::string::npos);
  // Beside d-trans.dxf the report is d-trans-check.csv; for d.dxf the result is empty.
  EXPECT_EQ(CheckReportBeside("plans/d-trans.dxf"), "plans/d-trans-check.csv");
  EXPECT_EQ(CheckReportBeside("plans/d.dxf"), "");
}

// A dimension's text is drawn by its block: a finding on the dimension's own text is framed
// where the block draws it.
TEST(Drawing, AFindingOnADimensionIsFramedWhereItsBlockDrawsIt) {
  // The block draws the dimension's text "Length 30" at (5,2) as an MTEXT with its own handle 40.
  const Geometry g = Read(
      Drawing("", "0|BLOCK|2|*D1|10|0|20|0|0|MTEXT|5|40|8|0|10|5|20|2|40|1|1|Length 30|0|ENDBLK",
              "0|DIMENSION|5|3B|8|0|2|*D1|10|0|20|0"));
  // The fields follow the report's column order; the finding names the dimension's handle 3B and
  // its source "Length <>".
  const std::vector<Finding> findings = {
      {"1", "3B", "DIMENSION", "0", "too-wide", "", "Length <>", "Gesamtlänge <>"}};
  const auto marks = MarksOf(g, findings);
  ASSERT_EQ(marks.size(), 1u);
  // The mark frames the block's text: it starts left of x 5 and extends past 90% of the measured
  // width beyond it.
  EXPECT_LT(marks[0].x, 5);
  EXPECT_GT(marks[0].x + marks[0].width, 5 + Measured("Length 30", 1) * 0.9);
}

TEST(Drawing, ACheckReportWithARowOfTheWrongShapeIsRefusedWithItsLine) {
  TempDir dir;
  // The header has three fields, but the third row has only two.
  WriteBytes(dir / "c.csv", "unit,handle,problem\n1,2A,too-wide\n2,2B\n");
  try {
    ReadCheckReport(dir / "c.csv");
    FAIL() << "no error";
  } catch (const Error& e) {
    // The error names row 3, the short one, and its file.
    EXPECT_EQ(e.line(), 3u);
    EXPECT_EQ(e.file(), dir / "c.csv");
  }
}

}  // namespace
}  // namespace verbadraft::drawing
