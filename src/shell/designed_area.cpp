/*
 * Keeps controls at places designed in twips and shares out the pixels a larger widget adds. Put
 * records each control with its half and rules and places it at once. Every resize runs Arrange,
 * which recomputes each control from its recorded designed place, so sizes never drift. The half
 * bounds given by SetHalves or SetHalf steer only the kSpread controls.
 */
#include "shell/designed_area.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "shell/twips.h"

namespace verbadraft::shell {

DesignedArea::DesignedArea(int width, int height, QWidget* parent) : QWidget(parent) {
  setMinimumSize(TwipSize(width, height));
  resize(minimumSize());
}

void DesignedArea::Put(QWidget* control, int half, int left, int top, int width, int height,
                       Across across, Down down) {
  placed_.push_back({control, half, left, top, width, height, across, down});
  Place(control, left, top, width, height);
}

void DesignedArea::SetHalves(int left0, int right0, int left1, int right1) {
  halves_[0][0] = left0;
  halves_[0][1] = right0;
  halves_[1][0] = left1;
  halves_[1][1] = right1;
  half_count_ = 2;
}

void DesignedArea::SetHalf(int left, int right) {
  halves_[0][0] = left;
  halves_[0][1] = right;
  half_count_ = 1;
}

void DesignedArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void DesignedArea::Arrange() {
  // The added space in pixels; the designed places are scaled first, so that at the designed
  // size every control is exactly where Place would put it.
  const int wide = std::max(0, width() - minimumWidth());
  const int high = std::max(0, height() - minimumHeight());
  // With two halves the left one gets the rounded-down half and the right one the rest, so 101
  // added pixels give 50 and 51; a single half gets all 101.
  const int half_wide[2] = {half_count_ == 1 ? wide : wide / 2, wide - wide / 2};
  // The tree takes the rounded-down half of the added height; the list's share, high - tree_high,
  // takes any odd pixel.
  const int tree_high = high / 2;
  for (const Placed& p : placed_) {
    int x = Px(p.left), y = Px(p.top), w = Px(p.width), h = Px(p.height);
    const int added = half_wide[p.half];
    // The right half starts further right by what the left half grew.
    if (p.half == 1) x += half_wide[0];
    if (p.across == Across::kGrow) {
      w += added;
    } else if (p.across == Across::kRight) {
      x += added;
    } else {
      // Main window example: half 0 spans 360 to 5655, so a 1815-wide button at 1680 has room 3480
      // and share 1320/3480, about 0.38, and moves 38 of 100 added pixels.
      const int room = halves_[p.half][1] - halves_[p.half][0] - p.width;
      const double share =
          room <= 0 ? 0.0
                    : std::clamp(static_cast<double>(p.left - halves_[p.half][0]) / room, 0.0, 1.0);
      x += static_cast<int>(std::lround(added * share));
    }
    switch (p.down) {
      case Down::kStay:
        break;
      case Down::kTree:
        h += tree_high;
        break;
      case Down::kBelowTree:
        y += tree_high;
        break;
      case Down::kList:
        y += tree_high;
        h += high - tree_high;
        break;
      case Down::kBelowList:
        y += high;
        break;
      case Down::kWholeHeight:
        h += high;
        break;
    }
    p.control->setGeometry(x, y, w, h);
  }
}

}  // namespace verbadraft::shell
