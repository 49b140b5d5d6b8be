// A drawing object as the preview keeps it: its name, its group codes and the objects that
// belong to it (the vertices of a POLYLINE, the attributes of an INSERT).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/geometry.h"

namespace verbadraft::drawing {

// Raised for an object that cannot be drawn as it stands; the object is skipped with a note.
class Damaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Tag {
  int code;
  std::string value;
};

struct Entity {
  std::string type;
  std::uint64_t line = 0;  // the line of its code-0 group
  std::vector<Tag> tags;
  std::vector<Tag> embedded;  // the groups of its embedded object (a paragraph text's columns)
  std::vector<Entity> followers;

  const Tag* Find(int code) const;
  // The value of the first group `code`; nullopt when there is none. Throws Damaged for a value
  // that is no finite number.
  std::optional<double> Real(int code) const;
  double Real(int code, double fallback) const { return Real(code).value_or(fallback); }
  int Int(int code, int fallback) const;
  std::string_view Str(int code, std::string_view fallback = {}) const;
  // The point of groups code, code+10 (and code+20, not used); nullopt when the x is missing.
  // Throws Damaged when only one of x and y is there.
  std::optional<Point> Pt(int code) const;
  Point NeedPt(int code, const char* what) const;
  // The extrusion direction (groups 210, 220, 230), (0, 0, 1) when absent.
  void Extrusion(double& x, double& y, double& z) const;
};

// A group value as a number: leading and trailing spaces allowed, anything else refused.
std::optional<double> ParseReal(std::string_view value);

// The transform from an object's coordinate system (given by its extrusion direction) to the
// drawing's plane, seen from above; elevation is the object's height along the extrusion.
Affine ObjectToWorld(const Entity& e, double elevation = 0);

}  // namespace verbadraft::drawing
