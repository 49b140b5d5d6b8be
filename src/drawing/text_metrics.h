// How wide the preview draws a text: the one place the drawing asks for text widths.
#pragma once

#include <string>
#include <string_view>

namespace verbadraft::drawing {

// The face the preview names for texts whose style gives none (shape fonts, no style).
inline constexpr const char* kPlainFamily = "DejaVu Sans";

// The width of one line of text (UTF-8) in a font family at a cap height, without any width
// factor, in the units of the height.
double MeasureText(std::string_view text, std::string_view family, double cap_height);
// The font size (em) at which the family's capitals are cap_height tall.
double EmSize(std::string_view family, double cap_height);
// How far a text reaches below its baseline, in cap heights.
inline constexpr double kDescent = 0.3;

}  // namespace verbadraft::drawing
