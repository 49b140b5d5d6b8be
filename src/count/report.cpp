/*
 * Writes a count report to a file in the format its extension picks: JSON, HTML (built by
 * CountReportHtml) or CSV. Each form lists one entry per selected drawing and then the total, with
 * band columns only when the report is banded. Weighted words are carried as hundredths, and
 * WeightedWords turns them into text for both the CSV and the JSON writer.
 */
#include <string>
#include <string_view>

#include "count/count.h"
#include "roundtrip/csv_field.h"
#include "roundtrip/names.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

// Compares the end of path with end after lowering ASCII capitals in that tail alone, so end must
// be given in lower case; "A.JSON" matches ".json".
bool EndsWith(const std::string& path, std::string_view end) {
  if (path.size() < end.size()) return false;
  std::string tail = path.substr(path.size() - end.size());
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == end;
}

// The band columns of a count against earlier translations, after all others; none without.
std::string BandCsvHeader(const CountReport& report) {
  std::string s;
  if (report.banded)
    for (std::size_t b = 0; b < kBands; ++b) s.append(",").append(BandColumn(b));
  return s;
}

std::string BandCsvFields(const CountReport& report, const DrawingCount& d) {
  std::string s;
  if (report.banded)
    for (std::int64_t words : d.band_words) s.append(",").append(std::to_string(words));
  return s;
}

void WriteCsv(const CountReport& report, FileWriter& out) {
  // New columns come after the earlier ones, so that readers that take the columns by
  // position still find those where they were; "repeated" is the repeated segments. The words
  // with digits are counted apart; the last column says whether words holds them.
  out.WriteLine(
      "path,segments,words,characters,repeated,not_counted,cjk_characters,"
      "characters_with_spaces,unique_segments,repeated_segments,unique_words,repeated_words,"
      "weighted_words" +
      BandCsvHeader(report) + ",number_words,number_words_in_words");
  // The last column states for every row whether the word total includes words with digits: "no"
  // when ignore_numbers is set.
  const std::string in_words = report.options.ignore_numbers ? ",no" : ",yes";
  // Each figure goes out with its leading comma, so a row is the quoted path followed by the
  // figures in header order.
  auto n = [](std::int64_t v) { return std::string(",").append(std::to_string(v)); };
  auto row = [&](const DrawingCount& d) {
    // The fields must follow the header column for column; not_counted is quoted like the path
    // because it is free text.
    out.WriteLine(CsvField(d.path) + n(d.segments) + n(d.words) + n(d.characters) +
                  n(d.repeated_segments) + "," + CsvField(d.not_counted) + n(d.cjk_characters) +
                  n(d.characters_with_spaces) + n(d.unique_segments) + n(d.repeated_segments) +
                  n(d.unique_words) + n(d.repeated_words) + "," +
                  WeightedWords(d.WeightedHundredths(report.repetition_weight)) +
                  BandCsvFields(report, d) + n(d.number_words) + in_words);
  };
  for (const DrawingCount& d : report.drawings) row(d);
  row(report.total);
}

// The band grid of a count against earlier translations, as the report states it.
std::string BandJsonWeights(const CountReport& report) {
  if (!report.banded) return {};
  std::string s = ",\n  \"band_weights\": {";
  for (std::size_t b = 0; b < kBands; ++b) {
    if (b > 0) s += ", ";
    s.append("\"")
        .append(BandColumn(b))
        .append("\": ")
        .append(std::to_string(report.band_weights[b]));
  }
  return s + "}";
}

// JSON text is Unicode: a path the system gave in another encoding is written as shown.
std::string JsonString(const std::string& text) {
  const std::string s = Shown(text);
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      q += "\\u00";
      q += kHex[(c >> 4) & 0xF];
      q += kHex[c & 0xF];
    } else {
      q += c;
    }
  }
  return q + '"';
}

std::string JsonFigures(const DrawingCount& d, int weight) {
  std::string s;
  auto field = [&](const char* name, const std::string& value) {
    // Puts ", " before every field but the first, so the figures join into one object body without
    // a trailing comma.
    if (!s.empty()) s += ", ";
    s.append("\"").append(name).append("\": ").append(value);
  };
  field("segments", std::to_string(d.segments));
  field("words", std::to_string(d.words));
  field("cjk_characters", std::to_string(d.cjk_characters));
  field("characters", std::to_string(d.characters));
  field("repeated", std::to_string(d.repeated_segments));
  field("characters_with_spaces", std::to_string(d.characters_with_spaces));
  field("unique_segments", std::to_string(d.unique_segments));
  field("repeated_segments", std::to_string(d.repeated_segments));
  field("unique_words", std::to_string(d.unique_words));
  field("repeated_words", std::to_string(d.repeated_words));
  field("weighted_words", WeightedWords(d.WeightedHundredths(weight)));
  if (d.banded)
    for (std::size_t b = 0; b < kBands; ++b) field(BandColumn(b), std::to_string(d.band_words[b]));
  field("number_words", std::to_string(d.number_words));
  // The key appears only for a drawing that was not counted, so elsewhere it is absent rather than
  // empty.
  if (!d.not_counted.empty()) field("not_counted", JsonString(d.not_counted));
  return s;
}

void WriteJson(const CountReport& report, FileWriter& out) {
  const CountOptions& o = report.options;
  auto flag = [](bool on) { return on ? std::string("true") : std::string("false"); };
  out.Write("{\n  \"date\": " + JsonString(report.date) + ",\n  \"repetition_weight\": " +
            std::to_string(report.repetition_weight) + BandJsonWeights(report) +
            ",\n  \"options\": {\"mtext\": " + flag(o.mtext) + ", \"dtext\": " + flag(o.dtext) +
            ", \"other\": " + flag(o.others) + ", \"annotations\": " + flag(o.annotations) +
            ", \"count_numbers\": " + flag(!o.ignore_numbers) + "}" +
            ",\n  \"number_words_in_words\": " + flag(!o.ignore_numbers) +
            ",\n  \"drawings_counted\": " + std::to_string(report.counted()) +
            ",\n  \"drawings_selected\": " + std::to_string(report.drawings.size()) +
            ",\n  \"drawings\": [");
  for (std::size_t i = 0; i < report.drawings.size(); ++i) {
    const DrawingCount& d = report.drawings[i];
    // The first entry opens on a new line, and later ones come after a comma.
    out.Write(i == 0 ? "\n" : ",\n");
    out.Write("    {\"path\": " + JsonString(d.path) + ", " +
              JsonFigures(d, report.repetition_weight) + "}");
  }
  // An empty list closes at once as "[]"; otherwise the closing bracket goes on its own indented
  // line.
  out.Write(report.drawings.empty() ? "],\n" : "\n  ],\n");
  out.Write("  \"total\": {" + JsonFigures(report.total, report.repetition_weight) + "}\n}\n");
}

}  // namespace

std::string WeightedWords(std::int64_t hundredths) {
  // Integer division keeps the whole words, and the remainder gives up to two decimals with
  // trailing zeros dropped: 123450 gives "1234.5", 123456 gives "1234.56", 5 gives "0.05", 200
  // gives "2".
  std::string s = std::to_string(hundredths / 100);
  const std::int64_t cents = hundredths % 100;
  if (cents != 0) {
    s += '.';
    s += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) s += static_cast<char>('0' + cents % 10);
  }
  return s;
}

void WriteCountReport(const CountReport& report, const std::string& path) {
  FileWriter out(path, FileWriter::Temporary{});
  // The extension alone picks the format, in any case: "x.json" gives JSON, "x.htm" or "x.HTML"
  // gives HTML, and anything else, such as "x.txt", gives CSV.
  if (EndsWith(path, ".json")) {
    WriteJson(report, out);
  } else if (EndsWith(path, ".html") || EndsWith(path, ".htm")) {
    out.Write(CountReportHtml(report));
  } else {
    WriteCsv(report, out);
  }
  // Called only after the whole report has been written to out.
  out.ReplaceTarget();
}

}  // namespace verbadraft
