// The CSV files a spreadsheet program opens (the check report of a rebuild and the quote
// analysis) never start a cell with what it would run as a formula, whatever the drawing, the
// translation and the file names hold; the preview reads the check report's texts back as they
// were.
#include <gtest/gtest.h>

#include "count/count.h"
#include "drawing/drawing.h"
#include "layout/check_report.h"
#include "support/files.h"

namespace verbadraft {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// The records of a CSV file (RFC 4180), a byte-order mark dropped.
std::vector<std::vector<std::string>> Records(std::string data) {
  if (data.starts_with("\xEF\xBB\xBF")) data.erase(0, 3);
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    std::string& field = records.back().back();
    if (quoted && c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
      field += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      records.back().emplace_back();
    } else if (!quoted && c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      records.emplace_back(1);
      ++i;
    } else {
      field += c;
    }
  }
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

TEST(CsvReports, NoCellStartsAFormula) {
  // What a cell holds, and what a spreadsheet program must be given for it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=HYPERLINK(\"http://example.com\",\"x\")", "'=HYPERLINK(\"http://example.com\",\"x\")"},
      {"=2+5", "'=2+5"},
      {"+1", "'+1"},
      {"-12.5", "'-12.5"},
      {"@SUM(1+1)", "'@SUM(1+1)"},
      {"\tTab", "'\tTab"},
      {"\rReturn", "'\rReturn"},
      {"=1+1/a.dxf", "'=1+1/a.dxf"},
      {"Plan 1+1=2", "Plan 1+1=2"},
      {"a,b", "a,b"},
      {"'=already", "'=already"},
      {"", ""},
  };
  TempDir dir;
  for (const auto& [value, shown] : cases) {
    SCOPED_TRACE(value);
    const std::u16string text = utf8::Decode(value);
    const std::string check = dir / "check.csv";
    layout::CheckReport report(check);
    report.Add({7, text, u"TEXT", text, layout::Problem::kMissingGlyphs, value, text, text});
    report.Complete();
    const auto rows = Records(ReadBytes(check));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"000007", shown, "TEXT", shown, "missing-glyphs",
                                                 shown, shown, shown}));
    // The preview finds the text by its handle and lists it as it is.
    const std::vector<drawing::Finding> read = drawing::ReadCheckReport(check);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].handle, value);
    EXPECT_EQ(read[0].translation, value);

    CountReport count;
    DrawingCount d;
    d.path = value;
    d.not_counted = value;
    d.words = 3;
    count.drawings.push_back(d);
    count.total.path = "Total";
    const std::string quote = dir / "quote.csv";
    WriteCountReport(count, quote);
    const auto lines = Records(ReadBytes(quote));
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[1].size(), lines[0].size());
    EXPECT_EQ(lines[1][0], shown);
    EXPECT_EQ(lines[1][2], "3");
    EXPECT_EQ(lines[1][5], shown);
  }
}

}  // namespace
}  // namespace verbadraft
