/*
 * Reads typed values out of a drawing object's group codes and builds the plane transforms that
 * place objects. Each accessor goes through Find, which takes the first group with the code, and
 * then through ParseReal. Real, Int, Pt and NeedPt throw Damaged for values they cannot use, so
 * the caller can skip the object. ObjectToWorld turns an object's extrusion into an Affine, which
 * Then chains with Translation, Rotation and Scaling.
 */
#include "drawing/entity.h"

#include <charconv>
#include <cmath>

namespace verbadraft::drawing {

std::optional<double> ParseReal(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
    v.remove_suffix(1);
  // from_chars takes no leading plus sign, so one is dropped here: " +12.5\r" gives 12.5.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  // The whole trimmed text must be the number, so "12abc" gives nullopt, and so does an empty
  // value.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return d;
}

const Tag* Entity::Find(int code) const {
  for (const Tag& t : tags)
    if (t.code == code) return &t;
  return nullptr;
}

std::optional<double> Entity::Real(int code) const {
  const Tag* t = Find(code);
  if (!t) return std::nullopt;
  auto d = ParseReal(t->value);
  if (!d || !std::isfinite(*d))
    throw Damaged("group " + std::to_string(code) + " is no finite number (\"" +
                  t->value.substr(0, 40) + "\")");
  return d;
}

int Entity::Int(int code, int fallback) const {
  const Tag* t = Find(code);
  if (!t) return fallback;
  auto d = ParseReal(t->value);
  // Capping the magnitude at 2e9 keeps the cast within int; fractions are cut toward zero, so
  // "3.9" gives 3.
  if (!d || !std::isfinite(*d) || std::fabs(*d) > 2e9)
    throw Damaged("group " + std::to_string(code) + " is no whole number (\"" +
                  t->value.substr(0, 40) + "\")");
  return static_cast<int>(*d);
}

std::string_view Entity::Str(int code, std::string_view fallback) const {
  const Tag* t = Find(code);
  return t ? std::string_view(t->value) : fallback;
}

std::optional<Point> Entity::Pt(int code) const {
  // Groups code and code + 10 hold x and y, so Pt(10) reads 10 and 20; nullopt only when both are
  // missing.
  auto x = Real(code), y = Real(code + 10);
  if (!x && !y) return std::nullopt;
  if (!x || !y) throw Damaged("a point lacks its group " + std::to_string(x ? code + 10 : code));
  return Point{*x, *y};
}

Point Entity::NeedPt(int code, const char* what) const {
  auto p = Pt(code);
  if (!p) throw Damaged(std::string("no ") + what);
  return *p;
}

void Entity::Extrusion(double& x, double& y, double& z) const {
  x = Real(210, 0), y = Real(220, 0), z = Real(230, 1);
  // A zero-length extrusion becomes the default, so ObjectToWorld never divides by a zero length.
  if (std::hypot(x, y, z) < 1e-12) x = 0, y = 0, z = 1;
}

Affine ObjectToWorld(const Entity& e, double elevation) {
  double nx, ny, nz;
  e.Extrusion(nx, ny, nz);
  const double n = std::hypot(nx, ny, nz);
  nx /= n, ny /= n, nz /= n;
  // An extrusion along +z needs no change, and an elevation along z does not move anything seen
  // from above.
  if (std::fabs(nx) < 1e-12 && std::fabs(ny) < 1e-12 && nz > 0) return Affine{1, 0, 0, 1, 0, 0};
  // The arbitrary axis algorithm of the DXF format: the object's x axis is world y or world z
  // crossed with the extrusion, as the extrusion lies near the z axis or not.
  double ax, ay, az;
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64)
    ax = nz, ay = 0, az = -nx;  // (0,1,0) x N
  else
    ax = -ny, ay = nx, az = 0;  // (0,0,1) x N
  const double al = std::hypot(ax, ay, az);
  ax /= al, ay /= al, az /= al;
  // Example: extrusion (0, 0, -1) gives the x axis (-1, 0, 0) and the y axis (0, 1, 0), a mirror
  // in x.
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az;  // N x Ax
  return Affine{ax, ay, bx, by, nx * elevation, ny * elevation};
}

// The linear part of m is passed through n's, and m's offset through all of n, so m acts first.
Affine Then(const Affine& m, const Affine& n) {
  return Affine{n.a * m.a + n.c * m.b, n.b * m.a + n.d * m.b,       n.a * m.c + n.c * m.d,
                n.b * m.c + n.d * m.d, n.a * m.e + n.c * m.f + n.e, n.b * m.e + n.d * m.f + n.f};
}
Affine Translation(Point p) { return Affine{1, 0, 0, 1, p.x, p.y}; }
Affine Rotation(double r) {
  return Affine{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}
Affine Scaling(double sx, double sy) { return Affine{sx, 0, 0, sy, 0, 0}; }

}  // namespace verbadraft::drawing
