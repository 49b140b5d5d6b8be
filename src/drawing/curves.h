// Curves as the points of polylines close enough to draw them: arcs, bulges, ellipses and
// splines. Each Add function appends the points after the curve's start point.
#pragma once

#include <vector>

#include "drawing/budget.h"
#include "drawing/geometry.h"

namespace verbadraft::drawing {

// Points per full turn of an arc or ellipse.
inline constexpr int kStepsPerTurn = 72;

// The counter-clockwise sweep from angle a0 to a1 (radians), in (0, 2 pi]: angles are taken
// modulo a turn as CAD programs take them, and equal ones give the whole curve. Angles of any
// size give a sweep, also those so large that adding a turn changes nothing.
double Sweep(double a0, double a1);
// An angle reduced to [0, 2 pi): the start of a curve, so that stepping from it moves.
double ReduceAngle(double a);

// The arc around `center` from angle a0 counter-clockwise to a1 (radians, a1 > a0).
void AddArc(Budget& budget, std::vector<Point>& out, Point center, double radius, double a0,
            double a1);
// The segment from p0 to p1 of a polyline whose bulge is the tangent of a quarter of its
// included angle (negative: clockwise); a straight segment for a bulge of 0.
void AddBulge(Budget& budget, std::vector<Point>& out, Point p0, Point p1, double bulge);
// The ellipse around `center` whose major axis ends at center + major, its minor axis `ratio`
// times as long, from parameter t0 to t1 (t1 > t0).
void AddEllipse(Budget& budget, std::vector<Point>& out, Point center, Point major, double ratio,
                double t0, double t1);
// The points of a NURBS curve of `degree`, all points including the first. Missing or
// inconsistent knots are replaced by a clamped uniform vector; weights may be empty.
// Throws Damaged for a degree below 1 or above the control points' count.
std::vector<Point> EvaluateSpline(Budget& budget, int degree, std::vector<double> knots,
                                  const std::vector<Point>& control, std::vector<double> weights,
                                  bool closed);
// A smooth curve through the fit points (centripetal Catmull-Rom), all points.
std::vector<Point> SplineThrough(Budget& budget, const std::vector<Point>& fit, bool closed);

}  // namespace verbadraft::drawing
