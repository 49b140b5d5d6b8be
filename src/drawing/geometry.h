// The light geometry list a preview draws: what a drawing's model space shows, as paths and
// texts in drawing units, grouped by layer, with the notes on what could not be drawn.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace verbadraft::drawing {

struct Point {
  double x = 0, y = 0;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
inline double Length(Point a) { return std::hypot(a.x, a.y); }

// A plane transform: x' = a x + c y + e, y' = b x + d y + f (the order of SVG's matrix()).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Point operator()(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // How lengths scale on average (for line widths).
  double Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};
// The transform that applies `second` after `first`.
Affine Then(const Affine& first, const Affine& second);
Affine Translation(Point p);
Affine Rotation(double radians);
Affine Scaling(double sx, double sy);

// An RGB colour, 0xRRGGBB.
using Rgb = std::uint32_t;

// A polyline or polygon. A filled path is filled by the even-odd rule from all its loops (a
// solid hatch with holes); a stroked one is drawn with the preview's thin line unless it has a
// width of its own.
struct Path {
  std::vector<std::vector<Point>> loops;
  bool closed = false;
  bool filled = false;
  bool dot = false;  // a point: drawn as a dot at loops[0][0]
  Rgb color = 0;
  bool hatch = false;  // a hatch's fill, whose inner loops are its holes
};

// One line of text as drawn: local x runs along the baseline from its start, local y up to
// the cap height; `place` maps local units (drawing units) into the drawing.
struct TextRun {
  std::string text;    // UTF-8
  std::string family;  // the font family that draws it
  double height = 1;   // cap height, local units
  double width = 0;    // measured width with the width factor, local units
  Affine place;
  Rgb color = 0;
  std::string handle;  // the drawing object it belongs to (code 5), for the check findings
  // The dimension or table whose drawn block holds it: the findings on that object's own text
  // are framed where its block draws it.
  std::string owner;
  // How much narrower (below 1) or wider the text is than `family` draws it at its height:
  // the picture scales it so, for viewers that do not stretch a text to its textLength.
  double x_scale = 1;
};

struct Layer {
  std::string name;
  std::vector<Path> paths;
  std::vector<TextRun> texts;
};

struct Note {
  std::uint64_t line = 0;  // the drawing line of the object concerned; 0 for the drawing
  std::string what;
};

struct Extents {
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  bool Empty() const { return !(min_x <= max_x); }
  void Add(Point p) {
    min_x = std::fmin(min_x, p.x), max_x = std::fmax(max_x, p.x);
    min_y = std::fmin(min_y, p.y), max_y = std::fmax(max_y, p.y);
  }
};

struct Geometry {
  std::vector<Layer> layers;  // in the order they were first drawn on
  Extents extents;
  std::vector<Note> notes;
  std::uint64_t notes_left_out = 0;  // beyond the first kMaxNotes
  std::uint64_t not_drawn = 0;       // model-space objects the preview's work did not reach
  static constexpr std::size_t kMaxNotes = 50;
  void AddNote(std::uint64_t line, std::string what) {
    if (notes.size() < kMaxNotes)
      notes.push_back({line, std::move(what)});
    else
      ++notes_left_out;
  }
};

}  // namespace verbadraft::drawing
