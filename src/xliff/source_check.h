// A stale translation file found before it does harm: the units of an XLIFF file set beside the
// units the drawing beside it gives, by their words.
#pragma once

#include <memory>

#include "roundtrip/unit_store.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft::xliff {

// As XliffFormat::CheckSources.
std::unique_ptr<SourceCheck> CheckSources(const UnitStore& units);

}  // namespace verbadraft::xliff
