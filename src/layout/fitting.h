// Fitting a translation into the space of its source: a text that came back wider than the text
// it replaces is narrowed, as a drafter would narrow it, down to a minimum width.
//
// A single-line text (TEXT, ATTRIB, ATTDEF) gets a smaller width factor (code 41), unless its
// alignment is "aligned" or "fit": CAD programs fit those between their two points themselves.
// A paragraph text is narrowed with a "\W" code around its whole value: one without a wrapping
// width (and a dimension's or multileader's text, which have none) when its widest line grew; one
// with a wrapping width when its translation wraps into more lines than its source, so that it
// keeps its height on the sheet, or, when its source is one line, when that line grew: such a
// paragraph stands in a field of its own, and its wrapping width says nothing of the field.
#pragma once

#include <string>
#include <string_view>

#include "layout/text_metrics.h"

namespace verbadraft::layout {

struct Fit {
  enum class Outcome { kUnchanged, kNarrowed, kTooWide };
  Outcome outcome = Outcome::kUnchanged;
  double factor = 1.0;    // the share of its own width the translation is given (1: none)
  double overflow = 0.0;  // kTooWide: how much wider than its source it stays, 0.12 for 12%
  // FitWrapped: the lines the source wraps into, and the translation at the factor.
  std::size_t source_lines = 0, lines = 0;
};

// The smallest share, in percent, that fitting narrows to unless told otherwise.
inline constexpr int kDefaultFitMinimum = 70;

// From the widths of source and translation, measured alike. The factor is rounded down to
// four decimals, so that the narrowed translation is never the wider; minimum is the share in
// percent of the text's own width below which it is not narrowed.
Fit FitWidth(double source_width, double translated_width, int minimum);

// Where a paragraph text stands: in a field of its own, whose wrapping width says nothing of
// the field, or in a table cell, whose wrapping width is the cell's.
enum class Space { kField, kCell };

// A paragraph text with a wrapping width: the share that makes its translation wrap into no
// more lines than its source, or, where the source is one line in a field, no wider than it;
// measured in the same look and catalog.
Fit FitWrapped(FontCatalog& fonts, const TextLook& look, std::u16string_view source,
               std::u16string_view translation, double wrap_width, int minimum,
               Space space = Space::kField);

// A width factor or "\W" value as a drawing writes it: up to four decimals, no trailing zeros.
std::string FormatFactor(double value);

}  // namespace verbadraft::layout
