// A one-line paragraph text written as the single-line text that draws it, so that a fitted
// translation can be narrowed with the entity's own width factor.
//
// A paragraph text (MTEXT) narrows only with an inline "\W" code, and not every reader draws
// one: LibreCAD draws the code as text, and neither LibreCAD nor ezdxf narrows a paragraph text
// by its style's width factor. Every reader narrows a single-line text (TEXT) by its width factor
// (code 41), which is what a drafter gets by exploding the paragraph. So a paragraph text of one
// line without formatting codes (title-block labels are written so) becomes a TEXT with the same
// handle, layer, properties, style, height, place and attachment; any other keeps "\W".
#pragma once

#include <string>
#include <vector>

#include "roundtrip/review.h"

namespace verbadraft::layout {

// Whether the paragraph text can be written as a single-line text: its groups are only those of
// a plain one-line paragraph (no columns, background, embedded object, extrusion other than the
// world's), and its value, decoded, holds no code but "\~" and the escaped "\\", "\{", "\}" and
// no line break.
bool CanWriteAsSingleLine(const std::vector<ReviewGroup>& object, const std::u16string& value);

// Rewrites the paragraph text as a single-line text with the given width factor and value
// (SingleLineValue, encoded as the drawing writes it). Call only where CanWriteAsSingleLine
// holds.
void WriteAsSingleLine(std::vector<ReviewGroup>& object, const std::string& value,
                       double width_factor);

// The single-line text's value: the paragraph's "\~" as a space and its escapes as the
// characters they stand for.
std::u16string SingleLineValue(const std::u16string& paragraph_value);

// A code line for a group code written as the drawing writes its codes: right-aligned to the
// width of the model line ("  1" gives " 41"), or bare.
std::string CodeLineLike(const std::string& model, int code);

}  // namespace verbadraft::layout
