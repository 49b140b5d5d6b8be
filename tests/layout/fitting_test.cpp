// Fitting decisions from measured widths, and paragraph texts kept to their source's lines.
#include "layout/fitting.h"

#include <gtest/gtest.h>

namespace verbadraft::layout {
namespace {

TEST(Fitting, WidthCases) {
  using O = Fit::Outcome;
  struct Case {
    const char* name;
    double source, translation;
    int minimum;
    O outcome;
    double factor, overflow;
  } cases[] = {
      {"grows: narrowed to the source's width", 10, 12.5, 70, O::kNarrowed, 0.8, 0},
      {"factor rounded down, never wider", 10, 12, 70, O::kNarrowed, 0.8333, 0},
      {"shrinks: unchanged", 10, 8, 70, O::kUnchanged, 1, 0},
      {"same width: unchanged", 10, 10, 70, O::kUnchanged, 1, 0},
      {"hits the minimum: too wide", 10, 20, 70, O::kTooWide, 0.7, 0.4},
      {"exactly the minimum still fits", 7, 10, 70, O::kNarrowed, 0.7, 0},
      {"a lower minimum narrows further", 10, 20, 50, O::kNarrowed, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fit fit = FitWidth(c.source, c.translation, c.minimum);
    EXPECT_EQ(fit.outcome, c.outcome);
    EXPECT_NEAR(fit.factor, c.factor, 1e-9);
    EXPECT_NEAR(fit.overflow, c.overflow, 1e-9);
  }
}

TEST(Fitting, WrappedParagraphKeepsItsLines) {
  FontCatalog fonts;
  Font& font = fonts.StyleFont("DejaVuSans.ttf");
  const TextLook look{&font, 1, 1};
  const double word = AdvanceWidth(look, u"wordy");
  const double wrap = 2.5 * word;  // two words and a space to a line
  using O = Fit::Outcome;
  struct Case {
    const char* name;
    std::u16string source, translation;
    O outcome;
    std::size_t lines;
  } cases[] = {
      {"wraps into as many lines: unchanged", u"wordy wordy wordy", u"wordy wordy wordy wordy",
       O::kUnchanged, 2},
      {"one line more: narrowed back", u"wordy wordy wordy", u"wordy wordy wordy wordy wordy",
       O::kNarrowed, 2},
      {"a one-line field that grew: narrowed to its source's width", u"wordy wordy",
       u"wordy wordyish", O::kNarrowed, 1},
      {"a one-line field that shrank: unchanged", u"wordy wordy", u"wordy", O::kUnchanged, 1},
      {"far more: too wide at the minimum", u"wordy", u"wordy wordy wordy wordy wordy", O::kTooWide,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fit fit = FitWrapped(fonts, look, c.source, c.translation, wrap, 70);
    EXPECT_EQ(fit.outcome, c.outcome);
    EXPECT_EQ(fit.lines, c.lines);
    if (c.outcome != O::kNarrowed) continue;
    TextLook narrowed = look;
    narrowed.width_factor = fit.factor;
    if (c.lines == 1) {
      // Its line no wider than the source's.
      EXPECT_LE(MeasureParagraph(fonts, narrowed, c.translation).width(),
                MeasureParagraph(fonts, look, c.source).width());
      EXPECT_LT(fit.factor, 1);
    } else {
      // The widest share that keeps the lines: a little more wraps again.
      narrowed.width_factor += 0.002;
      EXPECT_GT(MeasureParagraph(fonts, narrowed, c.translation, wrap).lines.size(), c.lines);
    }
  }
  EXPECT_EQ(FitWrapped(fonts, look, u"wordy", u"wordy wordy wordy", 0, 70).outcome, O::kUnchanged);
  // A table cell's wrapping width is the cell: a one-line source that grew within it is left
  // alone, and one that wraps into more lines is narrowed back to one.
  const Space cell = Space::kCell;
  EXPECT_EQ(FitWrapped(fonts, look, u"wordy", u"wordy wordy", wrap, 70, cell).outcome,
            O::kUnchanged);
  const Fit back = FitWrapped(fonts, look, u"wordy wordy", u"wordy wordy wordyi", wrap, 70, cell);
  EXPECT_EQ(back.outcome, O::kNarrowed);
  EXPECT_EQ(back.lines, 1u);
}

TEST(Fitting, FactorsAreWrittenShort) {
  EXPECT_EQ(FormatFactor(0.8), "0.8");
  EXPECT_EQ(FormatFactor(1), "1");
  EXPECT_EQ(FormatFactor(0.83333), "0.8333");
}

}  // namespace
}  // namespace verbadraft::layout
