// The review of rebuilt drawings that the hosts hand to the runs (Host::Review): each translated
// text fitted to its source's space when fitting is on, checked, and the findings written to
// NAME-trans-check.csv with one line of counts in the StatusLog.
#pragma once

#include <string>

#include "roundtrip/review.h"

namespace verbadraft::layout {

const ReviewFormat& Review();

// NAME-trans-check.csv for NAME-trans.dxf.
std::string CheckReportPath(const std::string& drawing);

}  // namespace verbadraft::layout
