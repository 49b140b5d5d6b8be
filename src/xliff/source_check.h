// A stale translation file found before it does harm: the units of an XLIFF file set beside the
// units the drawing beside it gives, by their words.
#pragma once

#include <string>
#include <vector>

#include "roundtrip/xliff_format.h"

namespace verbadraft::xliff {

// As XliffFormat::ChangedSources.
std::vector<ChangedSource> ChangedSources(const std::string& path, const std::string& drawing,
                                          const std::string& trans2, Host& host,
                                          std::string& cause);

}  // namespace verbadraft::xliff
