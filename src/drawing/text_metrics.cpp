#include "drawing/text_metrics.h"

#include "codec/utf8.h"
#include "layout/text_metrics.h"

namespace verbadraft::drawing {

double MeasureText(layout::Font& font, std::string_view text, double cap_height) {
  return layout::AdvanceWidth(layout::TextLook{&font, cap_height, 1.0, 0.0}, utf8::Decode(text));
}

// Capitals stand about 0.73 em tall in the sans-serif faces texts are drawn in.
double EmSize(double cap_height) { return cap_height / 0.73; }

}  // namespace verbadraft::drawing
