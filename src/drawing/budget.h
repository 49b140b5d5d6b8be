// The work a preview may do: one count for a whole drawing, spent as the work is done (objects
// visited, blocks entered, curve points evaluated, points and texts kept), so that no drawing,
// however its blocks nest or its curves are given, keeps the preview busy for long or makes a
// picture larger than a viewer can show.
#pragma once

#include <cstdint>

namespace verbadraft::drawing {

// Raised when the work runs out; the object being drawn is left out (in part) and the objects
// after it are only counted.
struct OutOfBudget {};

class Budget {
 public:
  explicit Budget(std::uint64_t units) : left_(units) {}
  void Spend(std::uint64_t units) {
    if (units > left_) {
      left_ = 0;
      throw OutOfBudget{};
    }
    left_ -= units;
  }

 private:
  std::uint64_t left_;
};

}  // namespace verbadraft::drawing
