// verbadraft-cli preview: the SVG picture of a drawing, with a check report's findings marked.
#pragma once

#include <string>
#include <vector>

namespace verbadraft {

// Runs "preview" with the arguments that follow it; returns the exit status.
int RunPreviewCommand(const std::vector<std::string>& args);

}  // namespace verbadraft
