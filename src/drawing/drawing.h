// The preview of a drawing: its model space read into a geometry list in one pass, and drawn
// as SVG, with the findings of a check report marked where their texts stand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/budget.h"
#include "drawing/geometry.h"

namespace verbadraft::drawing {

// The work one preview may do, in about the points a picture holds (a text counts as a dozen
// or more): enough for a few million points, an SVG file of at most about 100 MB, which is what
// a viewer can still show, and for a few seconds of work.
inline constexpr std::uint64_t kWorkBudget = 6'000'000;

// Reads what the model space of a text DXF drawing shows. Throws Error, naming the file and
// the cause, for a file that is no text drawing; objects that cannot be drawn are skipped with
// a note in the result, and when the work runs out the objects not drawn are counted in one.
// going, when given, is called now and then with the share of the file read (0 to 1); when it
// returns false the reading stops with Cancelled (drawing/budget.h).
Geometry ReadDrawing(const std::string& path, std::uint64_t budget = kWorkBudget,
                     const std::function<bool(double)>& going = {});

// One row of a check report (NAME-trans-check.csv).
struct Finding {
  std::string unit, handle, object, layer, problem, detail, source, translation;
};
// Reads a check report. Throws Error naming the file and line for a file that is not one.
std::vector<Finding> ReadCheckReport(const std::string& path);
// The colour a problem is marked with, as "#rrggbb".
std::string ProblemColor(std::string_view problem);

// Where a finding's text stands in the picture, in SVG coordinates (y down).
struct Mark {
  const Finding* finding;
  double x, y, width, height;
};
// The marks of the findings whose texts the geometry draws, in the findings' order.
std::vector<Mark> MarksOf(const Geometry& geometry, const std::vector<Finding>& findings);

// Writes the SVG picture of the geometry in pieces to `out`: a viewBox of the drawn extents
// in drawing units (y flipped), one group per layer, and the findings' marks with a legend.
void WriteSvg(const Geometry& geometry, const std::vector<Finding>& findings,
              const std::function<void(std::string_view)>& out);
// The same into a file, replaced only when complete. Throws Error when it cannot be written.
void WriteSvgFile(const Geometry& geometry, const std::vector<Finding>& findings,
                  const std::string& path);

// The check report that belongs beside a rebuilt drawing (NAME-trans.dxf gives
// NAME-trans-check.csv); empty for any other name.
std::string CheckReportBeside(const std::string& drawing);

}  // namespace verbadraft::drawing
