// The last pass of a rebuild: the merged drawing into the rebuilt one, with every value too long
// for one group cut into the chunks CAD programs expect (code 3 for a paragraph text, code 2
// for a table cell's text) and code-3 values of nothing but spaces written empty.
#pragma once

#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

class TextFields;

// fields, when given, sees every group and rewrites the text fields of translated paragraph
// texts.
void ChunkValues(ByteLineReader& in, FileWriter& out, const DrawingHeader& header,
                 TextFields* fields = nullptr);

}  // namespace verbadraft
