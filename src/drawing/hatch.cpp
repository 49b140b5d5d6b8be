// Hatches: the loops of their boundary paths, filled for a solid fill and outlined for a
// pattern.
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

}  // namespace

void Walker::DrawHatch(const Entity& e, const Context& ctx, const Props& props) {
  std::size_t start = 0;
  while (start < e.tags.size() && e.tags[start].code != 91) ++start;
  if (start == e.tags.size()) throw Damaged("no boundary paths");
  Cursor in(e.tags, start);
  const int paths = in.Int(91);
  std::vector<std::vector<Point>> loops;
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
    // A text box is a hole the hatch leaves around a text; only a fill shows it.
    if (loop.size() >= 2 && (!(type & 8) || e.Int(70, 0) == 1)) loops.push_back(std::move(loop));
  }
  if (loops.empty()) return;
  const Affine m = Then(ObjectToWorld(e, e.Real(30, 0)), ctx.place);
  for (auto& loop : loops)
    for (Point& p : loop) p = m(p);
  const bool solid = e.Int(70, 0) == 1;
  Emit(props.layer, Path{std::move(loops), true, solid, false, props.color, solid});
}

}  // namespace verbadraft::drawing
