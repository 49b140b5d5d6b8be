#include "shell/count_run.h"

#if __has_include("count/count.h")
#include "count/count.h"
#define VERBADRAFT_HAS_COUNT 1
#endif

namespace verbadraft::shell {

RunResult CountWordsRun(Host& host, const FileSelection& selection) {
#ifdef VERBADRAFT_HAS_COUNT
  return CountWords(host, selection);
#else
  // The word counter is not part of this build yet.
  host.MessageBox("Counting words is not available in this build.", "", Icon::kNone);
  RunResult result;
  result.selected = !selection.names.empty();
  result.failed = true;
  return result;
#endif
}

bool CountAvailable() {
#ifdef VERBADRAFT_HAS_COUNT
  return true;
#else
  return false;
#endif
}

}  // namespace verbadraft::shell
