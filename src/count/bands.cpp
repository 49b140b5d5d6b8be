/*
 * Sorts a match's quality into one of six bands and names each band for the report's columns and
 * the page's headings. The same band index is shared by BandOf, BandColumn, BandHeading, the
 * weights and DrawingCount::band_words. BandReportCells gives a row's band words in that order, so
 * they line up under BandReportColumns.
 */
#include "count/count.h"
#include "count/number_format.h"

namespace verbadraft {

const char* BandColumn(std::size_t band) {
  // The band must be below kBands, as every result of BandOf is.
  static constexpr const char* kColumns[kBands] = {"tm_exact_words", "tm_95_99_words",
                                                   "tm_85_94_words", "tm_75_84_words",
                                                   "tm_50_74_words", "tm_no_match_words"};
  return kColumns[band];
}

const char* BandHeading(std::size_t band) {
  static constexpr const char* kHeadings[kBands] = {"Exact",   "95-99 %", "85-94 %",
                                                    "75-84 %", "50-74 %", "No match"};
  return kHeadings[band];
}

// Quality 90 fails the checks for 100 and 95 and passes the one for 85, so it goes to band 2
// ("85-94 %"). Anything below 50, negatives included, goes to band 5.
std::size_t BandOf(int quality) {
  if (quality >= 100) return 0;
  if (quality >= 95) return 1;
  if (quality >= 85) return 2;
  if (quality >= 75) return 3;
  if (quality >= 50) return 4;
  return 5;
}

std::string BandGrid(const BandWeights& weights) {
  std::string s = "new words by their best match in earlier translations, weighted:";
  for (std::size_t b = 0; b < kBands; ++b) {
    s += b == 0 ? " " : ", ";
    // The first and last bands are spelled as plain words. The others reuse their headings, so
    // band 1 reads "95-99 % 60 %" with the default weights.
    s += b == 0 ? "exact" : b == kBands - 1 ? "no match" : BandHeading(b);
    s.append(" ").append(std::to_string(weights[b])).append(" %");
  }
  return s;
}

const std::vector<ReportColumn>& BandReportColumns() {
  static const std::vector<ReportColumn> columns = [] {
    std::vector<ReportColumn> c;
    for (std::size_t b = 0; b < kBands; ++b) c.push_back({"Translation memory", BandHeading(b)});
    return c;
  }();
  return columns;
}

std::vector<std::string> BandReportCells(const DrawingCount& row, const CountFormat& format) {
  // A drawing that was not counted, or a row without bands, gives no cells at all, not zeros.
  if (!row.not_counted.empty() || !row.banded) return {};
  std::vector<std::string> cells;
  for (std::int64_t words : row.band_words) cells.push_back(format(words));
  return cells;
}

}  // namespace verbadraft
