// The Count Words run as the window starts it.
#pragma once

#include "count/count.h"
#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft::shell {

// Counts with the number format of the user's locale, as the environment names it, into
// report with the repetition weight of the Options.
RunResult CountWordsRun(Host& host, const FileSelection& selection, CountReport* report = nullptr,
                        int repetition_weight = 30);

}  // namespace verbadraft::shell
