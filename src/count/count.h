// Word counting for the hosts: the Count Words run and the quote analysis a translator quotes
// from, with its report as CSV, JSON or an HTML page for the client.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft {

class SeenTexts;
class EarlierTranslations;

// The bands a quote against earlier translations sorts new words into, as CAT tools quote them:
// an exact match, fuzzy matches of 95-99 %, 85-94 %, 75-84 % and 50-74 %, and no match.
inline constexpr std::size_t kBands = 6;
// "tm_exact_words", "tm_95_99_words"...: the report's column of a band.
const char* BandColumn(std::size_t band);
// "Exact", "95-99 %"...: the band as the page heads it.
const char* BandHeading(std::size_t band);
// The band of a match's quality (100: exact; below 50: no match).
std::size_t BandOf(int quality);
// What a word of each band counts in the weighted words, in percent of a new word; the
// defaults of common CAT grids.
using BandWeights = std::array<int, kBands>;
inline constexpr BandWeights kDefaultBandWeights = {30, 60, 70, 80, 100, 100};

// One drawing's figures, over the units to translate that the XLIFF extraction with the same
// options would write (units marked not to translate left out), whichever translation file
// the user extracts.
struct DrawingCount {
  std::string path;
  std::int64_t segments = 0;
  std::int64_t words = 0;                   // by Palabras, the text runs of each unit apart
  std::int64_t characters = 0;              // white space left out
  std::int64_t characters_with_spaces = 0;  // every character of the text
  std::int64_t cjk_characters = 0;          // Han, kana and Hangul, which quotes count one by one
  // The words that hold a digit ("Room 101" has one), in words or not as the options say.
  std::int64_t number_words = 0;
  // A unit is repeated when its text (formatting codes removed, runs of white space as one
  // space, case kept) came earlier in the run, in this drawing or an earlier one.
  std::int64_t unique_segments = 0, repeated_segments = 0;
  std::int64_t unique_words = 0, repeated_words = 0;
  std::string not_counted;  // why the drawing could not be counted; empty when it was
  // Against earlier translations (count --reuse): the unique words by the band of their unit's
  // best match, and those words weighted by the band grid, in hundredths of a word.
  bool banded = false;
  std::array<std::int64_t, kBands> band_words{};
  std::int64_t band_hundredths = 0;

  // Adds the figures of another row (a drawing to a total).
  void Add(const DrawingCount& other);
  // Unique words (weighted by their bands when banded) and the given percentage of repeated
  // words, in hundredths of a word.
  std::int64_t WeightedHundredths(int weight_percent) const {
    return (banded ? band_hundredths : unique_words * 100) + repeated_words * weight_percent;
  }
};

// The choices a count was made with, for the report's header.
struct CountOptions {
  bool mtext = true, dtext = true, others = false, annotations = true;
  bool ignore_numbers = true;  // words that hold a digit are left out of words
};

struct CountReport {
  std::vector<DrawingCount> drawings;
  DrawingCount total;          // path "Total"; drawings that were not counted add nothing
  int repetition_weight = 30;  // percent of a new word that a repeated word is quoted at
  std::string date;            // when the count began, local time, "YYYY-MM-DD HH:MM"
  std::string locale;          // of the numbers in the HTML page, as CountSettings::locale
  CountOptions options;
  std::shared_ptr<SeenTexts> seen;  // the texts of the run so far, one copy of each
  bool banded = false;              // counted against earlier translations
  BandWeights band_weights = kDefaultBandWeights;

  std::int64_t counted() const;
  // "N of M drawings counted".
  std::string CountedLabel() const;
};

struct CountSettings {
  // The ICU locale ("en", "es_ES") whose grouping separator the logged counts show; empty for
  // ICU's default locale.
  std::string locale;
  // When set, receives one row per drawing and the total; runs given the same report add to
  // it, and repetitions are found across all of them. Only then are the texts of the run
  // remembered: one copy of each distinct text.
  CountReport* report = nullptr;
  int repetition_weight = 30;  // 0 to 100
  // Earlier translations to quote against (none: new and repeated words only), and the grid
  // their bands are weighted by.
  const EarlierTranslations* earlier = nullptr;
  BandWeights band_weights = kDefaultBandWeights;
};

// The Count Words run over the selected drawings (left-hand pane). A drawing that cannot be
// counted is logged as "Not counted" with its cause and sets result.failed; the run goes on
// with the next drawing. result.processed is the number of drawings counted. Throws Error only
// when the number format of the locale cannot be made, before anything is logged.
RunResult CountWords(Host& host, const FileSelection& selection,
                     const CountSettings& settings = {});

class CountFormat;

// The figures of the report's table, in the order the page and the window show them: the
// group a column stands under ("Segments", "Words", "Characters") and its own heading.
struct ReportColumn {
  const char* group;
  const char* heading;
};
const std::vector<ReportColumn>& ReportColumns();
// A row's figures for those columns, formatted; empty for a drawing that was not counted.
std::vector<std::string> ReportCells(const DrawingCount& row, int weight_percent,
                                     const CountFormat& format);

// The band columns of the page and the window, after ReportColumns, and a row's figures for
// them; empty for a drawing that was not counted or a report without bands.
const std::vector<ReportColumn>& BandReportColumns();
std::vector<std::string> BandReportCells(const DrawingCount& row, const CountFormat& format);
// The grid as the reports state it: "new words by their best match in earlier translations,
// weighted: exact 30 %, 95-99 % 60 %, ...".
std::string BandGrid(const BandWeights& weights);
// What the report's header says of the words that hold a digit: in the word total or not.
std::string WordsWithDigits(const CountOptions& options);

// Weighted words as written in reports: whole words, or with the decimals they need ("12.3").
std::string WeightedWords(std::int64_t hundredths);

// Writes the report as JSON when the path ends in ".json", as an HTML page when it ends in
// ".html" or ".htm" (any case), else as CSV; all UTF-8. Throws Error when the file cannot be
// written.
void WriteCountReport(const CountReport& report, const std::string& path);

// The HTML page of the report: a header with the date, the options and the weight, the table
// of drawings with their total, and the drawings that were not counted with their causes.
std::string CountReportHtml(const CountReport& report);

}  // namespace verbadraft
