// The client area of a window designed at a fixed size: its controls keep the places they were
// designed at (in twips) while the window has its designed size, and share what a larger window
// adds. In the main window each half takes half of the added width; within a half, the lists
// and text boxes grow, and the buttons and check boxes keep their widths and spread as the row
// widens. Half of the added height goes to the folder tree, half to the file list; what lies
// below the list moves down. A window of one half (the Status window) gives it all the width.
#pragma once

#include <QWidget>
#include <vector>

namespace verbadraft::shell {

class DesignedArea : public QWidget {
 public:
  // How a control takes the added width of its half.
  enum class Across {
    kGrow,    // from the same left edge, as much wider as its half
    kSpread,  // its width kept; a control at the half's left edge stays there, one at its right
              // edge moves with it, and one in between keeps its share of the way
    kRight,   // its width kept, moving with its half's right edge
  };
  // How a control takes the added height.
  enum class Down {
    kStay,        // above the folder tree
    kTree,        // the folder tree: half the added height
    kBelowTree,   // moves down by the tree's share
    kList,        // the file list: below the tree, the other half
    kBelowList,   // moves down by the whole added height
    kWholeHeight  // the frame around a half: all of it
  };

  // The area at its designed size (width, height in twips); it never becomes smaller.
  DesignedArea(int width, int height, QWidget* parent);

  // Puts a control of the left (half 0) or right half (1) at its designed place (left, top,
  // width, height in twips) and keeps it there by these rules as the area grows.
  void Put(QWidget* control, int half, int left, int top, int width, int height, Across across,
           Down down);

  // The halves' designed bounds across (in twips): where their controls start and end.
  void SetHalves(int left0, int right0, int left1, int right1);
  // A window of one half, which takes all of the added width.
  void SetHalf(int left, int right);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Placed {
    QWidget* control;
    int half, left, top, width, height;
    Across across;
    Down down;
  };
  void Arrange();
  std::vector<Placed> placed_;
  int halves_[2][2] = {{0, 0}, {0, 0}};
  int half_count_ = 1;
};

}  // namespace verbadraft::shell
