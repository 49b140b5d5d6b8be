#include "layout/fitting.h"

#include <cmath>

#include "codec/numbers.h"

namespace verbadraft::layout {

namespace {

// Widths within this share of each other are the same width: a translation that only differs
// in rounding is left alone.
constexpr double kTolerance = 1e-4;

double RoundDown(double v) { return std::floor(v * 10000.0) / 10000.0; }

}  // namespace

Fit FitWidth(double source_width, double translated_width, int minimum) {
  Fit fit;
  if (translated_width <= source_width * (1 + kTolerance) || translated_width <= 0) return fit;
  const double least = minimum / 100.0;
  const double wanted = RoundDown(source_width / translated_width);
  if (wanted >= least) {
    fit.outcome = Fit::Outcome::kNarrowed;
    fit.factor = wanted;
    return fit;
  }
  fit.outcome = Fit::Outcome::kTooWide;
  fit.factor = least;
  fit.overflow = translated_width * least / source_width - 1;
  return fit;
}

Fit FitWrapped(FontCatalog& fonts, const TextLook& look, std::u16string_view source,
               std::u16string_view translation, double wrap_width, int minimum, Space space) {
  Fit fit;
  if (wrap_width <= 0) return fit;
  const std::size_t source_lines = MeasureParagraph(fonts, look, source, wrap_width).lines.size();
  auto lines_at = [&](double share) {
    TextLook narrowed = look;
    narrowed.width_factor *= share;
    return MeasureParagraph(fonts, narrowed, translation, wrap_width).lines.size();
  };
  fit.source_lines = source_lines;
  if (source_lines == 1 && space == Space::kField) {
    // A one-line field, as title blocks are drawn, with a wrapping width far wider than the
    // field: the translation keeps the source's extent, not only its line.
    const double source_width = MeasureParagraph(fonts, look, source).width();
    if (source_width <= 0) return fit;
    Fit width = FitWidth(source_width, MeasureParagraph(fonts, look, translation).width(), minimum);
    width.source_lines = source_lines;
    width.lines = lines_at(width.factor);
    return width;
  }
  fit.lines = lines_at(1.0);
  if (fit.lines <= source_lines) return fit;
  const double least = minimum / 100.0;
  if (const std::size_t at_least = lines_at(least); at_least > source_lines) {
    fit.outcome = Fit::Outcome::kTooWide;
    fit.factor = least;
    fit.lines = at_least;
    // How much taller than its source's space the translation stays.
    fit.overflow = static_cast<double>(at_least) / static_cast<double>(source_lines) - 1;
    return fit;
  }
  // The widest share that keeps the lines: wrapping is monotonic in the width, so halve the
  // range a dozen times (to well under a thousandth).
  double lo = least, hi = 1.0;
  for (int i = 0; i < 14; ++i) {
    const double mid = (lo + hi) / 2;
    (lines_at(mid) <= source_lines ? lo : hi) = mid;
  }
  fit.outcome = Fit::Outcome::kNarrowed;
  fit.factor = std::max(least, RoundDown(lo));
  fit.lines = lines_at(fit.factor);
  return fit;
}

std::string FormatFactor(double value) { return FormatTrimmed(value, 4); }

}  // namespace verbadraft::layout
