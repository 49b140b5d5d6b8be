// Numbers as drawings, translation files, fonts and reports write them: a point for the decimal
// separator, whatever locale the process runs in. The window's toolkit takes the user's locale at
// start, and the C library's strtod, atof and printf follow it ("0,7" under German), so every
// number the core reads or writes goes through here, never through those.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace verbadraft {

// The number a value holds as a whole, blanks around it allowed, a leading '+' too (DXF writers
// emit both); nullopt for anything else, an empty value included.
std::optional<double> ParseNumber(std::string_view value);

// The number at the start of `text` after any blanks, read as far as it goes ("2.5x" gives 2.5);
// `used` (when given) receives how many characters were read, 0 when there is no number there.
// What strtod reads, without its locale.
double LeadingNumber(std::string_view text, std::size_t* used = nullptr);

// The number at the start of `text` as LeadingNumber reads it, or `otherwise` where there is none.
inline double LeadingNumberOr(std::string_view text, double otherwise) {
  std::size_t used = 0;
  const double v = LeadingNumber(text, &used);
  return used == 0 ? otherwise : v;
}

// `value` with exactly `decimals` digits after the point ("%.Nf" without the locale).
std::string FormatFixed(double value, int decimals);

// `value` with up to `decimals` digits after the point and no trailing zeros or point
// (0.7 not 0.7000, 1 not 1.0000).
std::string FormatTrimmed(double value, int decimals);

// `value` with `significant` significant digits in the shorter of fixed and scientific notation
// ("%.Ng" without the locale).
std::string FormatSignificant(double value, int significant);

}  // namespace verbadraft
