// A quote by match bands: the new words of a small batch sorted by their units' best matches in
// an earlier translation, repetitions inside the batch kept as repetitions, and every report
// format carrying the bands.
#include <gtest/gtest.h>

#include "count/count.h"
#include "roundtrip/drawings.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "tm/earlier_files.h"

namespace verbadraft::testing {
namespace {

TEST(MatchBands, NewWordsGoToTheBandOfTheirBestMatch) {
  TempDir dir;
  // Earlier: ten-word sources, so that one word changed is 90 %, two 80 %, four 60 %.
  const std::string ten = "one two three four five six seven eight nine ten";
  WriteBytes(dir / "old-trans1.xlf",
             "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\" "
             "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"a.dxf\" "
             "source-language=\"en-US\" datatype=\"x-dxf\"><body>"
             "<trans-unit id=\"1\"><source>" +
                 ten +
                 "</source><target>X</target></trans-unit>"
                 "<trans-unit id=\"2\"><source>Main Hall</source><target>Y</target></trans-unit>"
                 "</body></file></xliff>\n");
  // Drawing a: exact (2 words), 90 % (10), 80 % (10), 60 % (10), no match (3). Drawing b:
  // the exact text again (a repetition) and the no-match text again (a repetition).
  WriteBytes(dir / "a.dxf",
             Drawing("AC1015", Text("Main Hall") +
                                   Text("one two three four five six seven eight nine TEN") +
                                   Text("one two three four five six seven eight NINE TEN") +
                                   Text("one two three four five six SEVEN EIGHT NINE TEN") +
                                   Text("Quite new text")));
  WriteBytes(dir / "b.dxf", Drawing("AC1015", Text("Main Hall") + Text("Quite new text")));
  RecordingHost host;
  host.flags[Flag::kNumbers] = true;
  const auto earlier = tm::LoadEarlier({dir / "old-trans1.xlf"}, {}, host);
  CountReport report;
  CountSettings settings{"en", &report};
  settings.earlier = earlier.get();
  ASSERT_TRUE(CountWords(host, {dir.str(), {"a.dxf", "b.dxf"}}, settings).ok()) << host.log;
  // Counted at once, b (the smaller) may be done first: its units are still repetitions of a's,
  // in no band.
  host.SetJobs(2);
  for (int run = 0; run < 5; ++run) {
    CountReport at_once;
    CountSettings again = settings;
    again.report = &at_once;
    ASSERT_TRUE(CountWords(host, {dir.str(), {"a.dxf", "b.dxf"}}, again).ok()) << host.log;
    for (std::size_t d = 0; d < 2; ++d) {
      EXPECT_EQ(at_once.drawings[d].band_words, report.drawings[d].band_words) << d;
      EXPECT_EQ(at_once.drawings[d].band_hundredths, report.drawings[d].band_hundredths) << d;
      EXPECT_EQ(at_once.drawings[d].repeated_words, report.drawings[d].repeated_words) << d;
      EXPECT_EQ(at_once.drawings[d].unique_segments, report.drawings[d].unique_segments) << d;
    }
  }

  using Bands = std::array<std::int64_t, kBands>;
  EXPECT_EQ(report.drawings[0].band_words, (Bands{2, 0, 10, 10, 10, 3}));
  EXPECT_EQ(report.drawings[1].band_words, (Bands{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(report.drawings[1].repeated_words, 5);
  EXPECT_EQ(report.total.band_words, (Bands{2, 0, 10, 10, 10, 3}));
  for (const DrawingCount& d : {report.drawings[0], report.drawings[1], report.total}) {
    std::int64_t sum = d.repeated_words;
    for (std::int64_t w : d.band_words) sum += w;
    EXPECT_EQ(sum, d.words) << d.path;
  }
  // The default grid: 2×30 % + 10×70 % + 10×80 % + 10×100 % + 3×100 %, and 30 % of the 5
  // repeated words.
  EXPECT_EQ(report.total.WeightedHundredths(30), 2 * 30 + 10 * 70 + 10 * 80 + 1000 + 300 + 150);

  const std::string csv = dir / "q.csv", json = dir / "q.json", html = dir / "q.html";
  WriteCountReport(report, csv);
  WriteCountReport(report, json);
  WriteCountReport(report, html);
  const std::string c = ReadBytes(csv);
  EXPECT_NE(c.find(",weighted_words,tm_exact_words,tm_95_99_words,tm_85_94_words,tm_75_84_words,"
                   "tm_50_74_words,tm_no_match_words,number_words,number_words_in_words\r\n"),
            std::string::npos)
      << c;
  EXPECT_NE(c.find("Total,7,40,"), std::string::npos) << c;
  EXPECT_NE(c.find(",30.1,2,0,10,10,10,3,0,no\r\n"), std::string::npos) << c;
  const std::string j = ReadBytes(json);
  EXPECT_NE(j.find("\"total\": {"), std::string::npos);
  EXPECT_NE(j.substr(j.find("\"total\": {")).find("\"tm_exact_words\": 2, \"tm_95_99_words\": 0"),
            std::string::npos)
      << j;
  EXPECT_NE(j.find("\"band_weights\": {\"tm_exact_words\": 30,"), std::string::npos) << j;
  const std::string h = ReadBytes(html);
  EXPECT_NE(h.find("weighted: exact 30 %, 95-99 % 60 %, 85-94 % 70 %, 75-84 % 80 %, 50-74 % "
                   "100 %, no match 100 %"),
            std::string::npos);
  EXPECT_NE(h.find("<th colspan=\"6\">Translation memory</th>"), std::string::npos);
}

}  // namespace
}  // namespace verbadraft::testing
