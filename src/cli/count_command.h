// verbadraft-cli count: the Count Words run for batch work and scripts.
#pragma once

#include <string>
#include <vector>

namespace verbadraft {

// Runs "count" with the arguments that follow it; returns the exit status.
int RunCountCommand(const std::vector<std::string>& args);

}  // namespace verbadraft
