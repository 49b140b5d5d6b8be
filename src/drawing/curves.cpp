/*
 * Turns arcs, bulged segments, elliptical arcs and splines into point lists. Each routine charges
 * the Budget before adding any point. The arc, bulge and ellipse routines append to a caller's
 * list, adding points after the start up to the end. The spline routines return lists of their own
 * that begin at the curve's start.
 */
#include "drawing/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/entity.h"

namespace verbadraft::drawing {

namespace {
constexpr double kTurn = 2 * std::numbers::pi;

// Steps grow in proportion to the share of a turn swept, with kStepsPerTurn for a whole turn. The
// result is at least 2 and at most four turns' worth, and a NaN sweep gets 2.
int StepsFor(double sweep) {
  // Clamped as a double: a sweep out of int's range must not reach the conversion.
  const double steps = std::ceil(std::fabs(sweep) / kTurn * kStepsPerTurn);
  return static_cast<int>(std::clamp(std::isnan(steps) ? 2.0 : steps, 2.0, kStepsPerTurn * 4.0));
}
}  // namespace

double ReduceAngle(double a) {
  a = std::fmod(a, kTurn);
  return a < 0 ? a + kTurn : a;
}

double Sweep(double a0, double a1) {
  double d = a1 - a0;
  // Past 2^53 a turn is below the angles' precision: their remainders give the sweep.
  if (!(std::fabs(d) < 1e15)) d = ReduceAngle(a1) - ReduceAngle(a0);
  // The counterclockwise sweep from a0 to a1: from 350° to 10° (in radians), d is -340°, which
  // reduces to 20°.
  d = ReduceAngle(d);
  // Angles a turn apart, give or take their rounding in the file, mean the whole curve.
  return d < 1e-9 || d > kTurn - 1e-9 ? kTurn : d;
}

void AddArc(Budget& budget, std::vector<Point>& out, Point c, double r, double a0, double a1) {
  const int n = StepsFor(a1 - a0);
  // Charged before any point is added, so an OutOfBudget leaves out as it was.
  budget.Spend(n);
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

void AddBulge(Budget& budget, std::vector<Point>& out, Point p0, Point p1, double bulge) {
  const double chord = Length(p1 - p0);
  if (std::fabs(bulge) < 1e-9 || chord < 1e-12) {
    out.push_back(p1);
    return;
  }
  // The bulge is the tangent of a quarter of the included angle. Bulge 1 gives θ = π, a half
  // circle of radius half the chord, centred on the chord's midpoint since cos(π/2) = 0.
  const double theta = 4 * std::atan(bulge);  // included angle, signed
  const double radius = chord / (2 * std::sin(std::fabs(theta) / 2));
  // The centre lies on the chord's perpendicular bisector, on the left for a positive bulge.
  const Point mid = (p0 + p1) * 0.5;
  const Point dir = (p1 - p0) * (1 / chord);
  const Point left{-dir.y, dir.x};
  const double offset = radius * std::cos(theta / 2) * (bulge > 0 ? 1 : -1);
  const Point c = mid + left * offset;
  const double a0 = std::atan2(p0.y - c.y, p0.x - c.x);
  const int n = StepsFor(theta);
  budget.Spend(n);
  // The inner points stop before n and p1 is pushed as given, so the end lands exactly on the next
  // vertex.
  for (int i = 1; i < n; ++i) {
    const double a = a0 + theta * i / n;
    out.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
  out.push_back(p1);
}

void AddEllipse(Budget& budget, std::vector<Point>& out, Point c, Point major, double ratio,
                double t0, double t1) {
  // The minor axis is the major one turned a quarter turn counterclockwise and scaled by ratio; t
  // is the ellipse's parameter, not the angle of the point.
  const Point minor{-major.y * ratio, major.x * ratio};
  const int n = StepsFor(t1 - t0);
  budget.Spend(n);
  for (int i = 1; i <= n; ++i) {
    const double t = t0 + (t1 - t0) * i / n;
    out.push_back(c + major * std::cos(t) + minor * std::sin(t));
  }
}

std::vector<Point> EvaluateSpline(Budget& budget, int degree, std::vector<double> knots,
                                  const std::vector<Point>& ctrl, std::vector<double> weights,
                                  bool closed) {
  const int n = static_cast<int>(ctrl.size());
  if (degree < 1 || degree > 25) throw Damaged("a spline of degree " + std::to_string(degree));
  if (n < 2) throw Damaged("a spline without control points");
  // Too few control points lower the degree: 3 control points with degree 5 give degree 2.
  if (degree >= n) degree = n - 1;
  const int order = degree + 1;
  bool usable = static_cast<int>(knots.size()) == n + order;
  for (std::size_t i = 1; usable && i < knots.size(); ++i)
    usable = std::isfinite(knots[i]) && knots[i] >= knots[i - 1];
  if (usable) usable = knots[n] > knots[degree];
  if (!usable) {
    knots.assign(n + order, 0);
    // Falls back to a clamped uniform knot vector: for 4 points of degree 2, the 7 knots are
    // 0,0,0,1,2,2,2.
    for (int i = 0; i < n + order; ++i) knots[i] = std::clamp(i - degree, 0, n - degree);
  }
  if (static_cast<int>(weights.size()) != n) weights.assign(n, 1);
  for (double& w : weights)
    if (!(w > 0) || !std::isfinite(w)) w = 1;
  const double u0 = knots[degree], u1 = knots[n];
  // Takes 8 samples per control point, kept within 16 to 4000: 4 points give 32 steps and 33
  // points.
  const int steps = std::clamp(n * 8, 16, 4000);
  // Each point costs a de Boor evaluation, which grows with the square of the order; the knot
  // spans are walked once over the whole curve.
  budget.Spend(static_cast<std::uint64_t>(steps + 1) * (1 + order * order / 16) + n);
  std::vector<Point> out;
  out.reserve(steps + 1);
  std::vector<double> dx(order), dy(order), dw(order);
  int k = degree;  // the knot span holding u, which only grows with u
  for (int s = 0; s <= steps; ++s) {
    const double u = s == steps ? u1 : u0 + (u1 - u0) * s / steps;
    while (k < n - 1 && knots[k + 1] <= u) ++k;
    // De Boor's algorithm in homogeneous coordinates.
    for (int j = 0; j < order; ++j) {
      const int i = k - degree + j;
      dw[j] = weights[i];
      dx[j] = ctrl[i].x * dw[j];
      dy[j] = ctrl[i].y * dw[j];
    }
    for (int r = 1; r <= degree; ++r)
      for (int j = degree; j >= r; --j) {
        const int i = k - degree + j;
        const double den = knots[i + order - r] - knots[i];
        // A zero span from repeated knots contributes nothing instead of dividing by zero.
        const double a = den > 0 ? (u - knots[i]) / den : 0;
        dx[j] = (1 - a) * dx[j - 1] + a * dx[j];
        dy[j] = (1 - a) * dy[j - 1] + a * dy[j];
        dw[j] = (1 - a) * dw[j - 1] + a * dw[j];
      }
    out.push_back({dx[degree] / dw[degree], dy[degree] / dw[degree]});
  }
  if (closed && !out.empty()) out.push_back(out.front());
  return out;
}

std::vector<Point> SplineThrough(Budget& budget, const std::vector<Point>& fit, bool closed) {
  std::vector<Point> out;
  const int n = static_cast<int>(fit.size());
  if (n < 2) throw Damaged("a spline with fewer than two fit points");
  budget.Spend(static_cast<std::uint64_t>(n) * 8 + 1);
  auto at = [&](int i) {
    if (closed) return fit[((i % n) + n) % n];
    return fit[std::clamp(i, 0, n - 1)];
  };
  out.push_back(fit[0]);
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // Centripetal Catmull–Rom: knot gaps are square roots of the distances, floored so that equal
    // neighbouring points still give increasing knots and no division by zero.
    auto knot = [](Point a, Point b) { return std::sqrt(std::max(Length(b - a), 1e-12)); };
    const double t1 = knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    // Each segment adds 8 points from just past p1 up to p2, so an open spline through 3 points
    // gives 1 + 2 × 8 = 17 points.
    for (int s = 1; s <= 8; ++s) {
      const double t = t1 + (t2 - t1) * s / 8;
      auto lerp = [](Point a, Point b, double ta, double tb, double tt) {
        return a * ((tb - tt) / (tb - ta)) + b * ((tt - ta) / (tb - ta));
      };
      const Point a1 = lerp(p0, p1, 0, t1, t), a2 = lerp(p1, p2, t1, t2, t),
                  a3 = lerp(p2, p3, t2, t3, t);
      const Point b1 = lerp(a1, a2, 0, t2, t), b2 = lerp(a2, a3, t1, t3, t);
      out.push_back(lerp(b1, b2, t1, t2, t));
    }
  }
  return out;
}

}  // namespace verbadraft::drawing
