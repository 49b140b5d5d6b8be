// Line work: lines, polylines, circles, arcs, ellipses, splines, points, solids and 3D faces,
// each drawn as paths on its layer.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/curves.h"
#include "drawing/walker.h"

namespace verbadraft::drawing {

namespace {

// Arc and hatch angles come in degrees; ellipse parameters are already radians.
constexpr double kDegree = std::numbers::pi / 180;

}  // namespace

// Both ends are placed with ctx.place only; a line gets no transform from an extrusion.
void Walker::DrawLine(const Entity& e, const Context& ctx, const Props& props) {
  const Point a = e.NeedPt(10, "start point"), b = e.NeedPt(11, "end point");
  Emit(props.layer, Path{{{ctx.place(a), ctx.place(b)}}, false, false, false, props.color});
}

// Draws the vertices as one path when no segment has a width, else as one filled band per segment;
// m is applied after the width offsets, so widths scale with the drawing.
void Walker::EmitPolyline(const std::vector<Vertex>& v, bool closed, const Affine& m,
                          const Props& props) {
  if (v.empty()) return;
  // An open polyline of n vertices has n - 1 segments; a closed one also joins the last vertex to
  // the first.
  const std::size_t segments = closed ? v.size() : v.size() - 1;
  bool wide = false;
  // Only the widths of vertices that start a segment count, and the last vertex of an open
  // polyline starts none.
  for (std::size_t i = 0; i < segments; ++i)
    wide = wide || v[i].start_width > 0 || v[i].end_width > 0;
  if (!wide) {
    std::vector<Point> pts{v[0].p};
    for (std::size_t i = 0; i < segments; ++i)
      AddBulge(budget_, pts, v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
    for (Point& p : pts) p = m(p);
    // No segment added a point, as for a lone vertex of an open polyline, so it is drawn as a dot.
    if (pts.size() == 1) {
      Emit(props.layer, Path{{pts}, false, false, true, props.color});
      return;
    }
    Emit(props.layer, Path{{std::move(pts)}, closed, false, false, props.color});
    return;
  }
  // A wide segment is the outline of its band: each side offset by half the width, which
  // runs from the start to the end width along the segment.
  for (std::size_t i = 0; i < segments; ++i) {
    const Vertex& a = v[i];
    const Vertex& b = v[(i + 1) % v.size()];
    std::vector<Point> mid{a.p};
    AddBulge(budget_, mid, a.p, b.p, a.bulge);
    if (mid.size() < 2) continue;
    std::vector<Point> left, right;
    for (std::size_t k = 0; k < mid.size(); ++k) {
      // The direction at each point is that of the step after it, at the last point that of the
      // step before; coincident points give no offset.
      const Point d = k + 1 < mid.size() ? mid[k + 1] - mid[k] : mid[k] - mid[k - 1];
      const double len = Length(d);
      const Point n = len > 0 ? Point{-d.y / len, d.x / len} : Point{0, 0};
      // Half the width, linear in the point's index: start 2 and end 0 over three points give 1,
      // 0.5 and 0.
      const double w = (a.start_width + (a.end_width - a.start_width) * k / (mid.size() - 1)) / 2;
      left.push_back(m(mid[k] + n * w));
      right.push_back(m(mid[k] - n * w));
    }
    // The right side reversed after the left closes one outline around the band.
    left.insert(left.end(), right.rbegin(), right.rend());
    Emit(props.layer, Path{{std::move(left)}, true, true, false, props.color});
  }
}

void Walker::DrawLwPolyline(const Entity& e, const Context& ctx, const Props& props) {
  const double constant = e.Real(43, 0);
  std::vector<Vertex> v;
  // Groups are read in order: each 10 opens a vertex and 20, 40, 41 and 42 fill the latest one;
  // groups before the first 10 are ignored. Widths start at the constant width of group 43.
  for (const Tag& t : e.tags) {
    auto num = [&] {
      auto d = ParseReal(t.value);
      if (!d || !std::isfinite(*d)) throw Damaged("a vertex value is no finite number");
      return *d;
    };
    if (t.code == 10) {
      // NaN marks a y not yet read; the check below throws for any vertex still without one.
      v.push_back(Vertex{{num(), NAN}, constant, constant, 0});
    } else if (!v.empty() && t.code == 20) {
      v.back().p.y = num();
    } else if (!v.empty() && t.code == 40) {
      v.back().start_width = num();
    } else if (!v.empty() && t.code == 41) {
      v.back().end_width = num();
    } else if (!v.empty() && t.code == 42) {
      v.back().bulge = num();
    }
  }
  for (const Vertex& x : v)
    if (std::isnan(x.p.y)) throw Damaged("a vertex without its y coordinate");
  if (v.empty()) throw Damaged("no vertices");
  const bool closed = (e.Int(70, 0) & 1) != 0;
  // Group 38 is the elevation handed to ObjectToWorld.
  EmitPolyline(v, closed, Then(ObjectToWorld(e, e.Real(38, 0)), ctx.place), props);
}

void Walker::DrawPolyline(const Entity& e, const Context& ctx, const Props& props) {
  const int flags = e.Int(70, 0);
  std::vector<Entity const*> verts;
  for (const Entity& f : e.followers)
    if (f.type == "VERTEX") verts.push_back(&f);
  // Vertices with bit 128 set and bit 64 clear are faces; all others are positions, numbered from
  // 1 in their order.
  if (flags & 64) {  // a polyface mesh: the edges of its faces
    std::vector<Point> pts;
    for (const Entity* f : verts)
      if (!(f->Int(70, 0) & 128) || (f->Int(70, 0) & 64)) pts.push_back(f->NeedPt(10, "vertex"));
    for (const Entity* f : verts) {
      if (!(f->Int(70, 0) & 128) || (f->Int(70, 0) & 64)) continue;
      std::vector<int> idx;
      // Groups 71 to 74 name a face's corners; a 0 is no corner, so a triangle has three.
      for (int code : {71, 72, 73, 74})
        if (int i = f->Int(code, 0); i != 0) idx.push_back(i);
      for (std::size_t k = 0; k < idx.size(); ++k) {
        // A negative index hides the edge from that corner to the next: corners 1, 2, -3 draw 1 to
        // 2 and 2 to 3 only.
        if (idx[k] < 0) continue;  // an invisible edge
        const int a = std::abs(idx[k]) - 1, b = std::abs(idx[(k + 1) % idx.size()]) - 1;
        if (a >= static_cast<int>(pts.size()) || b >= static_cast<int>(pts.size()))
          throw Damaged("a face names a vertex it does not have");
        Emit(props.layer,
             Path{{{ctx.place(pts[a]), ctx.place(pts[b])}}, false, false, false, props.color});
      }
    }
    return;
  }
  if (flags & 16) {  // a polygon mesh: its rows and columns
    // Group 71 counts rows and 72 columns, at least one each; vertices run row by row, so vertex
    // (i, j) is number i * n + j.
    const int m = std::max(1, e.Int(71, 1)), n = std::max(1, e.Int(72, 1));
    if (static_cast<std::size_t>(m) * n != verts.size())
      throw Damaged("a mesh whose vertex count is not its rows times its columns");
    auto at = [&](int i, int j) { return ctx.place(verts[i * n + j]->NeedPt(10, "vertex")); };
    for (int i = 0; i < m; ++i) {
      // Bit 32 closes each row, bit 1 each column.
      Path row{{{}}, (flags & 32) != 0, false, false, props.color};
      for (int j = 0; j < n; ++j) row.loops[0].push_back(at(i, j));
      Emit(props.layer, std::move(row));
    }
    for (int j = 0; j < n; ++j) {
      Path col{{{}}, (flags & 1) != 0, false, false, props.color};
      for (int i = 0; i < m; ++i) col.loops[0].push_back(at(i, j));
      Emit(props.layer, std::move(col));
    }
    return;
  }
  // A 3D polyline (bit 8) takes no bulges and no object transform. Each vertex brings its own
  // widths, defaulting to groups 40 and 41 of the polyline.
  const bool is3d = (flags & 8) != 0;
  const double sw = e.Real(40, 0), ew = e.Real(41, 0);
  std::vector<Vertex> v;
  for (const Entity* f : verts) {
    if (f->Int(70, 0) & 16) continue;  // a spline frame's control point, not on the curve
    v.push_back(Vertex{f->NeedPt(10, "vertex coordinates"), f->Real(40, sw), f->Real(41, ew),
                       is3d ? 0 : f->Real(42, 0)});
  }
  // Without vertices nothing is drawn, where an LWPOLYLINE without vertices throws Damaged.
  if (v.empty()) return;
  const Affine m = is3d ? ctx.place : Then(ObjectToWorld(e, e.Real(30, 0)), ctx.place);
  EmitPolyline(v, (flags & 1) != 0, m, props);
}

void Walker::DrawCircle(const Entity& e, const Context& ctx, const Props& props) {
  const Point c = e.NeedPt(10, "centre");
  // A missing radius becomes -1 so that the same test refuses it along with a zero or negative
  // one.
  const double r = e.Real(40).value_or(-1);
  if (!(r > 0)) throw Damaged("no radius");
  // AddArc appends after the start point, so the point at angle 0 is put in first.
  std::vector<Point> pts{{c.x + r, c.y}};
  AddArc(budget_, pts, c, r, 0, 2 * std::numbers::pi);
  const Affine m = Then(ObjectToWorld(e, e.Real(30, 0)), ctx.place);
  for (Point& p : pts) p = m(p);
  Emit(props.layer, Path{{std::move(pts)}, true, false, false, props.color});
}

void Walker::DrawArc(const Entity& e, const Context& ctx, const Props& props) {
  const Point c = e.NeedPt(10, "centre");
  const double r = e.Real(40).value_or(-1);
  if (!(r > 0)) throw Damaged("no radius");
  // Angles default to 0 and 360 degrees. From 350 to 10 gives a0 at 350 degrees and a1 at 370, a
  // sweep of 20.
  const double from = e.Real(50, 0) * kDegree, to = e.Real(51, 360) * kDegree;
  const double a0 = ReduceAngle(from), a1 = a0 + Sweep(from, to);
  std::vector<Point> pts{{c.x + r * std::cos(a0), c.y + r * std::sin(a0)}};
  AddArc(budget_, pts, c, r, a0, a1);
  const Affine m = Then(ObjectToWorld(e, e.Real(30, 0)), ctx.place);
  for (Point& p : pts) p = m(p);
  Emit(props.layer, Path{{std::move(pts)}, false, false, false, props.color});
}

void Walker::DrawEllipse(const Entity& e, const Context& ctx, const Props& props) {
  const Point c = e.NeedPt(10, "centre"), major = e.NeedPt(11, "major axis");
  const double ratio = e.Real(40, 1);
  // A major axis of zero length, or a ratio outside (0, 1e6], is refused.
  if (Length(major) <= 0 || !(ratio > 0) || ratio > 1e6) throw Damaged("no axes");
  // The parameters come in radians, from 0 to 2 pi by default; equal ones give the whole ellipse.
  const double t0 = ReduceAngle(e.Real(41, 0)),
               t1 = t0 + Sweep(e.Real(41, 0), e.Real(42, 2 * std::numbers::pi));
  // The centre and axis are in world coordinates; an extrusion pointing down mirrors the
  // direction of the parameter.
  double nx, ny, nz;
  e.Extrusion(nx, ny, nz);
  const double ratio_signed = nz < 0 ? -ratio : ratio;
  // The minor axis is the major turned a quarter turn counter-clockwise and scaled by the signed
  // ratio.
  const Point minor{-major.y * ratio_signed, major.x * ratio_signed};
  std::vector<Point> pts{c + major * std::cos(t0) + minor * std::sin(t0)};
  AddEllipse(budget_, pts, c, major, ratio_signed, t0, t1);
  for (Point& p : pts) p = ctx.place(p);
  Emit(props.layer, Path{{std::move(pts)}, false, false, false, props.color});
}

void Walker::DrawSpline(const Entity& e, const Context& ctx, const Props& props) {
  std::vector<double> knots, weights;
  std::vector<Point> control, fit;
  // Values are gathered in tag order: 10 and 20 give control points, 11 and 21 fit points, 40
  // knots, 41 weights; a y before any x of its kind is dropped.
  for (std::size_t i = 0; i < e.tags.size(); ++i) {
    const Tag& t = e.tags[i];
    if (t.code != 40 && t.code != 41 && t.code != 10 && t.code != 11 && t.code != 20 &&
        t.code != 21)
      continue;
    auto d = ParseReal(t.value);
    if (!d || !std::isfinite(*d)) throw Damaged("a spline value is no finite number");
    if (t.code == 40) knots.push_back(*d);
    if (t.code == 41) weights.push_back(*d);
    if (t.code == 10) control.push_back({*d, NAN});
    if (t.code == 11) fit.push_back({*d, NAN});
    if (t.code == 20 && !control.empty()) control.back().y = *d;
    if (t.code == 21 && !fit.empty()) fit.back().y = *d;
  }
  for (const auto* list : {&control, &fit})
    for (const Point& p : *list)
      if (std::isnan(p.y)) throw Damaged("a point without its y coordinate");
  const bool closed = (e.Int(70, 0) & 1) != 0;
  // With two or more control points the NURBS of the degree in group 71 (3 by default) is drawn,
  // else the curve through the fit points.
  std::vector<Point> pts =
      control.size() >= 2 ? EvaluateSpline(budget_, e.Int(71, 3), knots, control, weights, closed)
                          : SplineThrough(budget_, fit, closed);
  for (Point& p : pts) p = ctx.place(p);
  Emit(props.layer, Path{{std::move(pts)}, false, false, false, props.color});
}

void Walker::DrawPoint(const Entity& e, const Context& ctx, const Props& props) {
  // Points on the definition-points layer mark where dimensions are measured; CAD programs
  // do not plot them.
  if (NameKey(props.layer) == "DEFPOINTS") return;
  // A point is a one-point path marked as a dot.
  Emit(props.layer, Path{{{ctx.place(e.NeedPt(10, "location"))}}, false, false, true, props.color});
}

void Walker::DrawSolid(const Entity& e, const Context& ctx, const Props& props) {
  const Point p1 = e.NeedPt(10, "first corner"), p2 = e.NeedPt(11, "second corner"),
              p3 = e.NeedPt(12, "third corner");
  // Without a fourth corner the third is repeated, which gives a triangle.
  const Point p4 = e.Pt(13).value_or(p3);
  const Affine m = Then(ObjectToWorld(e, e.Real(30, 0)), ctx.place);
  // The corners are given in the order 1, 2, 4, 3 around the outline.
  Emit(props.layer, Path{{{m(p1), m(p2), m(p4), m(p3)}}, true, true, false, props.color});
}

void Walker::Draw3dFace(const Entity& e, const Context& ctx, const Props& props) {
  const Point p[4] = {e.NeedPt(10, "first corner"), e.NeedPt(11, "second corner"),
                      e.NeedPt(12, "third corner"), e.Pt(13).value_or(e.NeedPt(12, ""))};
  // Bit i of group 70 hides the edge from corner i + 1 to the next: a value of 5 hides the edges 1
  // to 2 and 3 to 4.
  const int hidden = e.Int(70, 0);
  for (int i = 0; i < 4; ++i)
    if (!(hidden & (1 << i)))
      Emit(props.layer,
           Path{{{ctx.place(p[i]), ctx.place(p[(i + 1) % 4])}}, false, false, false, props.color});
}

}  // namespace verbadraft::drawing
