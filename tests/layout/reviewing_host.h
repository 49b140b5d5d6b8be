// The host of the tests that rebuild with the review: the check report on, fitting as asked.
#pragma once

#include "layout/review.h"
#include "support/recording_host.h"

namespace verbadraft::testing {

class ReviewingHost : public RecordingHost {
 public:
  explicit ReviewingHost(bool fit = true) { flags[Flag::kFit] = fit; }
  const ReviewFormat* Review() override { return &layout::Review(); }
};

}  // namespace verbadraft::testing
