// What the texts of the preview share: a paragraph text as laid out in lines and columns (by
// paragraph.cpp, for paragraph texts and multileaders' texts alike) and the slant of a text.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/text_metrics.h"
#include "drawing/walker.h"

namespace verbadraft::drawing {

inline constexpr double kDegree = std::numbers::pi / 180;
// A paragraph text has at most this many columns.
inline constexpr int kMaxColumns = 100;

inline Affine Shear(double degrees) {
  return Affine{1, 0, std::tan(std::clamp(degrees, -85.0, 85.0) * kDegree), 1, 0, 0};
}

struct Walker::MTextSpec {
  std::string text;  // UTF-8, with its formatting codes
  Affine place;      // from the text's own plane (insertion point at the origin)
  double height = 1;
  double ref_width = 0;  // 0: no wrapping
  int attachment = 1;    // 1 top left ... 9 bottom right
  double spacing = 1;    // line spacing factor
  layout::Font* font = nullptr;
  double width_factor = 1;
  // Columns side by side, each ref_width wide (or column_width), gutter apart; "\N" starts the
  // next one, and so does a line that would pass its column's height (0: no limit; the last
  // column takes the rest).
  int columns = 1;
  double column_width = 0, gutter = 0;
  std::vector<double> column_heights;
  bool grow_columns = false;  // columns as many as the text fills, up to `columns`
  // A fill and a frame drawn around each column, `frame_border` apart from it.
  bool fill = false, frame = false;
  Rgb fill_color = 0xFFFFFF;
  double frame_border = 0;
};

// A paragraph text's columns as its groups give them: in the embedded object of drawings from
// 2018 on (71 type, 72 count, 44 width, 45 gutter, 41 defined height, 46 each column's height),
// in the ACAD extended data of older ones (the same as 1070 codes with their values, the
// defined height apart, and the handles of the texts holding the further columns). Static
// columns and dynamic ones of automatic height all have the defined height; dynamic ones of
// manual height each their own, the last one's given as 0.
struct MTextColumns {
  int type = 0;  // 0: none
  int count = 1;
  double width = 0, gutter = 0, height = 0;
  std::vector<double> heights;      // manual heights, when given
  std::vector<std::string> linked;  // handles of the texts of the further columns
};
MTextColumns ReadColumns(const Entity& e);

}  // namespace verbadraft::drawing
