// Drawings written from compact group lists, read by the preview, and their pictures: what the
// preview's tests share.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "support/files.h"

namespace verbadraft::drawing {

// Group codes and values separated by '|', as DXF lines.
inline std::string Tags(const std::string& compact) {
  std::string out;
  std::size_t start = 0;
  while (start <= compact.size()) {
    const std::size_t bar = compact.find('|', start);
    out += compact.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    out += "\r\n";
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// A drawing of the given LAYER entries, block definitions and model-space objects, with the
// header's variables (a version of UTF-8 texts unless given).
inline std::string Drawing(const std::string& layers, const std::string& blocks,
                           const std::string& entities,
                           const std::string& header = "9|$ACADVER|1|AC1027") {
  std::string s = Tags("0|SECTION|2|HEADER|" + header + "|0|ENDSEC");
  s += Tags("0|SECTION|2|TABLES|0|TABLE|2|LAYER");
  if (!layers.empty()) s += Tags(layers);
  s += Tags("0|ENDTAB|0|ENDSEC|0|SECTION|2|BLOCKS");
  if (!blocks.empty()) s += Tags(blocks);
  s += Tags("0|ENDSEC|0|SECTION|2|ENTITIES");
  if (!entities.empty()) s += Tags(entities);
  s += Tags("0|ENDSEC|0|EOF");
  return s;
}

inline Geometry Read(const std::string& drawing, std::uint64_t budget = kWorkBudget) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "d.dxf", drawing);
  return ReadDrawing(dir / "d.dxf", budget);
}

inline std::string Svg(const Geometry& g, const std::vector<Finding>& findings = {}) {
  std::string s;
  WriteSvg(g, findings, [&](std::string_view piece) { s += piece; });
  return s;
}

inline std::vector<Point> AllPoints(const Geometry& g) {
  std::vector<Point> pts;
  for (const Layer& l : g.layers)
    for (const Path& p : l.paths)
      for (const auto& loop : p.loops) pts.insert(pts.end(), loop.begin(), loop.end());
  return pts;
}

inline bool HasPointNear(const Geometry& g, Point want, double tolerance = 0.05) {
  for (const Point& p : AllPoints(g))
    if (std::hypot(p.x - want.x, p.y - want.y) < tolerance) return true;
  return false;
}

}  // namespace verbadraft::drawing
