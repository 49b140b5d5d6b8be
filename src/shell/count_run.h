// The Count Words run as the window starts it.
#pragma once

#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft::shell {

RunResult CountWordsRun(Host& host, const FileSelection& selection);

}  // namespace verbadraft::shell
