// The Count Words run as the window starts it.
#pragma once

#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft::shell {

// Counts with the number format of the user's locale, as the environment names it.
RunResult CountWordsRun(Host& host, const FileSelection& selection);

}  // namespace verbadraft::shell
