// The work a preview may do: one count for a whole drawing, spent as the work is done (objects
// visited, blocks entered, curve points evaluated, points and texts kept), so that no drawing,
// however its blocks nest or its curves are given, keeps the preview busy for long or makes a
// picture larger than a viewer can show.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

namespace verbadraft::drawing {

// Raised when the work runs out; the object being drawn is left out (in part) and the objects
// after it are only counted.
struct OutOfBudget {};
// Raised when the one who asked for the preview no longer wants it.
struct Cancelled {};

class Budget {
 public:
  // going, when given, is asked now and then during the work whether to go on.
  explicit Budget(std::uint64_t units, std::function<bool()> going = {})
      : left_(units), going_(std::move(going)) {}
  void Spend(std::uint64_t units) {
    if (units > left_) {
      left_ = 0;
      throw OutOfBudget{};
    }
    left_ -= units;
    if (going_ && (until_asked_ -= std::min(units, until_asked_)) == 0) {
      until_asked_ = kAskEvery;
      if (!going_()) throw Cancelled{};
    }
  }

 private:
  static constexpr std::uint64_t kAskEvery = 1 << 16;
  std::uint64_t left_;
  std::function<bool()> going_;
  std::uint64_t until_asked_ = kAskEvery;
};

}  // namespace verbadraft::drawing
