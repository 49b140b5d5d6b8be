// How wide the preview draws a text: the widths the fitting measures, so that a text the check
// report calls too wide is too wide in the picture.
#pragma once

#include <string_view>

#include "layout/fonts.h"

namespace verbadraft::drawing {

// The face the picture names for texts in fonts an SVG viewer cannot draw (SHX fonts, measured
// by their LibreCAD namesakes, and fonts not on this machine); every text's textLength keeps
// it as wide as measured whatever face draws it.
inline constexpr const char* kPlainFamily = "DejaVu Sans";

// The width of one line of text (UTF-8, no codes) in a font at a cap height, width factor 1.
double MeasureText(layout::Font& font, std::string_view text, double cap_height);
// The font size (em) at which a face's capitals are cap_height tall.
double EmSize(double cap_height);
// How far a text reaches below its baseline, in cap heights.
inline constexpr double kDescent = 0.3;

}  // namespace verbadraft::drawing
