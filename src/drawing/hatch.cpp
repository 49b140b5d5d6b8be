// Hatches: the loops of their boundary paths, filled for a solid fill; a pattern's lines
// clipped to them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "codec/numbers.h"
#include "drawing/curves.h"
#include "drawing/walker.h"

namespace verbadraft::drawing {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The boundary data read in order, each group where the format puts it.
class Cursor {
 public:
  Cursor(const std::vector<Tag>& tags, std::size_t at) : tags_(tags), at_(at) {}
  bool At(int code) const { return at_ < tags_.size() && tags_[at_].code == code; }
  double Real(int code) {
    if (!At(code)) throw Damaged("its boundary lacks group " + std::to_string(code));
    auto d = ParseReal(tags_[at_++].value);
    if (!d || !std::isfinite(*d)) throw Damaged("a boundary value is no finite number");
    return *d;
  }
  int Int(int code) {
    const double d = Real(code);
    if (std::fabs(d) > 1e7) throw Damaged("a boundary count of " + FormatSignificant(d, 6));
    return static_cast<int>(d);
  }
  void Skip() { ++at_; }
  // Moves to the next group `code`; false when there is none.
  bool SkipTo(int code) {
    while (at_ < tags_.size() && tags_[at_].code != code) ++at_;
    return at_ < tags_.size();
  }
  double Optional(int code, double fallback) { return At(code) ? Real(code) : fallback; }
  Point Pt(int code) {
    const double x = Real(code);
    return {x, Real(code + 10)};
  }

 private:
  const std::vector<Tag>& tags_;
  std::size_t at_;
};

std::vector<Point> Edge(Budget& budget, Cursor& in) {
  std::vector<Point> pts;
  const int type = in.Int(72);
  if (type == 1) {
    pts.push_back(in.Pt(10));
    pts.push_back(in.Pt(11));
  } else if (type == 2 || type == 3) {
    const Point c = in.Pt(10);
    const Point major = type == 3 ? in.Pt(11) : Point{in.Real(40), 0};
    const double ratio = type == 3 ? in.Real(40) : 1;
    double from = in.Real(50) * kDegree, to = in.Real(51) * kDegree;
    const bool ccw = in.Optional(73, 1) != 0;
    // A clockwise edge gives its angles mirrored.
    if (!ccw) from = -from, to = -to, std::swap(from, to);
    const double a0 = ReduceAngle(from), a1 = a0 + Sweep(from, to);
    const Point minor{-major.y * ratio, major.x * ratio};
    pts.push_back(c + major * std::cos(a0) + minor * std::sin(a0));
    AddEllipse(budget, pts, c, major, ratio, a0, a1);
    if (!ccw) std::reverse(pts.begin(), pts.end());
  } else if (type == 4) {
    const int degree = in.Int(94);
    const bool rational = in.Int(73) != 0;
    in.Int(74);
    const int nknots = in.Int(95), ncontrol = in.Int(96);
    std::vector<double> knots, weights;
    std::vector<Point> control;
    for (int i = 0; i < nknots; ++i) knots.push_back(in.Real(40));
    for (int i = 0; i < ncontrol; ++i) {
      control.push_back(in.Pt(10));
      if (rational || in.At(42)) weights.push_back(in.Optional(42, 1));
    }
    std::vector<Point> fit;
    if (in.At(97))
      for (int i = 0, n = in.Int(97); i < n; ++i) fit.push_back(in.Pt(11));
    if (in.At(12)) in.Pt(12);
    if (in.At(13)) in.Pt(13);
    pts = control.size() >= 2 ? EvaluateSpline(budget, degree, knots, control, weights, false)
                              : SplineThrough(budget, fit, false);
  } else {
    throw Damaged("a boundary edge of unknown type " + std::to_string(type));
  }
  return pts;
}

// The most lines of one pattern line's family drawn across a boundary.
constexpr double kMaxPatternLines = 20000;

// One line of a hatch pattern, as the drawing gives it: scaled and turned already.
struct PatternLine {
  double angle;  // radians
  Point base, offset;
  std::vector<double> dashes;  // positive a dash, negative a gap, 0 a dot
};

std::vector<PatternLine> PatternLines(Cursor& in) {
  std::vector<PatternLine> lines;
  if (!in.SkipTo(78)) return lines;
  const int count = in.Int(78);
  for (int i = 0; i < count; ++i) {
    PatternLine line;
    line.angle = in.Real(53) * kDegree;
    const double bx = in.Real(43);
    line.base = {bx, in.Real(44)};
    const double ox = in.Real(45);
    line.offset = {ox, in.Real(46)};
    const int dashes = in.Int(79);
    for (int k = 0; k < dashes; ++k) line.dashes.push_back(in.Real(49));
    lines.push_back(std::move(line));
  }
  return lines;
}

// The pieces of a pattern's lines inside the loops (by the even-odd rule), each a two-point
// path; the work is spent by line and boundary segment as the pieces are found.
std::vector<std::vector<Point>> PatternPieces(Budget& budget,
                                              const std::vector<PatternLine>& pattern,
                                              const std::vector<std::vector<Point>>& loops) {
  Extents box;
  std::size_t segments = 0;
  for (const auto& loop : loops) {
    for (const Point& p : loop) box.Add(p);
    segments += loop.size();
  }
  std::vector<std::vector<Point>> pieces;
  const Point corners[4] = {{box.min_x, box.min_y},
                            {box.max_x, box.min_y},
                            {box.max_x, box.max_y},
                            {box.min_x, box.max_y}};
  for (const PatternLine& line : pattern) {
    const Point d{std::cos(line.angle), std::sin(line.angle)}, n{-d.y, d.x};
    const double step = line.offset.x * n.x + line.offset.y * n.y;  // between lines
    if (!(std::fabs(step) > 1e-9 * std::max(box.max_x - box.min_x, box.max_y - box.min_y)))
      continue;
    double lo = INFINITY, hi = -INFINITY;
    for (const Point& c : corners) {
      const double k = ((c.x - line.base.x) * n.x + (c.y - line.base.y) * n.y) / step;
      lo = std::min(lo, k), hi = std::max(hi, k);
    }
    // A family of lines far finer than its boundary is left to the outline.
    if (!(hi - lo < kMaxPatternLines)) continue;
    budget.Spend(static_cast<std::uint64_t>(hi - lo + 1) * (1 + segments / 8));
    double length = 0;
    for (double dash : line.dashes) length += std::fabs(dash);
    for (double k = std::ceil(lo); k <= hi; ++k) {
      const Point origin = line.base + line.offset * k;
      // Where the line crosses the loops, as distances along it from its origin.
      std::vector<double> cuts;
      for (const auto& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
          const Point a = loop[i], b = loop[(i + 1) % loop.size()];
          const double sa = (a.x - origin.x) * n.x + (a.y - origin.y) * n.y;
          const double sb = (b.x - origin.x) * n.x + (b.y - origin.y) * n.y;
          if ((sa > 0) == (sb > 0)) continue;
          const Point at = a + (b - a) * (sa / (sa - sb));
          cuts.push_back((at.x - origin.x) * d.x + (at.y - origin.y) * d.y);
        }
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t i = 0; i + 1 < cuts.size(); i += 2) {
        const double from = cuts[i], to = cuts[i + 1];
        auto piece = [&](double t0, double t1) {
          budget.Spend(2);
          pieces.push_back({origin + d * t0, origin + d * t1});
        };
        const double first = length > 0 ? std::floor(from / length) : 0;
        const double cycles = length > 0 ? std::ceil(to / length) - first : 0;
        // A continuous line, or dashes too fine to tell apart: drawn whole.
        if (!(cycles >= 1 && cycles < 1e5) || first * length + length == first * length) {
          piece(from, to);
          continue;
        }
        budget.Spend(static_cast<std::uint64_t>(cycles) * line.dashes.size());
        // The dashes repeat from the line's origin; a dot is drawn as a dash of no length.
        for (double c = first; c < first + cycles; ++c) {
          double start = c * length;
          for (double dash : line.dashes) {
            const double end = start + std::fabs(dash);
            if (dash >= 0 && end >= from && start <= to)
              piece(std::max(start, from), std::min(end, to));
            start = end;
          }
        }
      }
    }
  }
  return pieces;
}

}  // namespace

void Walker::DrawHatch(const Entity& e, const Context& ctx, const Props& props) {
  std::size_t start = 0;
  while (start < e.tags.size() && e.tags[start].code != 91) ++start;
  if (start == e.tags.size()) throw Damaged("no boundary paths");
  Cursor in(e.tags, start);
  const int paths = in.Int(91);
  std::vector<std::vector<Point>> loops, text_boxes;
  for (int k = 0; k < paths; ++k) {
    const int type = in.Int(92);
    std::vector<Point> loop;
    if (type & 2) {  // a polyline path
      const bool bulges = in.Int(72) != 0;
      in.Int(73);
      const int n = in.Int(93);
      std::vector<std::pair<Point, double>> v;
      for (int i = 0; i < n; ++i) {
        const Point p = in.Pt(10);
        v.push_back({p, bulges ? in.Optional(42, 0) : 0});
      }
      if (!v.empty()) loop.push_back(v[0].first);
      for (std::size_t i = 0; i < v.size() && v.size() > 1; ++i)
        AddBulge(budget_, loop, v[i].first, v[(i + 1) % v.size()].first, v[i].second);
    } else {
      const int edges = in.Int(93);
      for (int i = 0; i < edges; ++i) {
        std::vector<Point> pts = Edge(budget_, in);
        // Edges are chained end to start; one given the other way round is turned.
        if (!loop.empty() && Length(pts.front() - loop.back()) > Length(pts.back() - loop.back()))
          std::reverse(pts.begin(), pts.end());
        loop.insert(loop.end(), pts.begin(), pts.end());
      }
    }
    if (in.At(97))
      for (int i = 0, n = in.Int(97); i < n; ++i)
        if (in.At(330)) in.Skip();  // the handles of the objects it was made from
    // A text box is a hole the hatch leaves around a text: a fill and a pattern show it, an
    // outline does not.
    if (loop.size() >= 2) (type & 8 ? text_boxes : loops).push_back(std::move(loop));
  }
  const bool solid = e.Int(70, 0) == 1;
  const Affine m = Then(ObjectToWorld(e, e.Real(30, 0)), ctx.place);
  if (!solid) {
    // A pattern is drawn as its lines inside the boundary, as CAD programs draw it; a
    // boundary without pattern lines as its outline.
    std::vector<PatternLine> pattern = PatternLines(in);
    std::vector<std::vector<Point>> all = loops;
    all.insert(all.end(), text_boxes.begin(), text_boxes.end());
    if (!pattern.empty() && !all.empty()) {
      std::vector<std::vector<Point>> pieces = PatternPieces(budget_, pattern, all);
      for (auto& piece : pieces)
        for (Point& p : piece) p = m(p);
      if (!pieces.empty()) {
        Emit(props.layer, Path{std::move(pieces), false, false, false, props.color});
        return;
      }
    }
  } else {
    loops.insert(loops.end(), text_boxes.begin(), text_boxes.end());
  }
  if (loops.empty()) return;
  for (auto& loop : loops)
    for (Point& p : loop) p = m(p);
  Emit(props.layer, Path{std::move(loops), true, solid, false, props.color, solid});
}

}  // namespace verbadraft::drawing
