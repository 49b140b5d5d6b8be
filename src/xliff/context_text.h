// The words a unit's note and context group describe its value with: what the object is, where
// it stands (model space, a layout, a block) and where it is placed.
#pragma once

#include <string>
#include <string_view>

#include "roundtrip/scanner.h"

namespace verbadraft::xliff {

// Where the value's object stands: "model space", "layout NAME", "paper space", "block NAME".
std::u16string ContextPlace(const ValueContext& context);
// Its insertion point as a person reads it ("10.5, 20"); empty when it has none.
std::u16string ContextPosition(const ValueContext& context);
// The note's text from the place and position the context group shows too (each is worked out
// once per value).
std::u16string ContextNote(const ValueContext& context, std::u16string_view place,
                           std::u16string_view at);
// The note a unit carries: what the object is, where it stands and where it is placed.
std::u16string DescribeContext(const ValueContext& context);

}  // namespace verbadraft::xliff
