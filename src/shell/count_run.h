// The Count Words run as the window starts it.
#pragma once

#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft::shell {

RunResult CountWordsRun(Host& host, const FileSelection& selection);
// False in a build without the word counter, where the command says so instead of counting.
bool CountAvailable();

}  // namespace verbadraft::shell
