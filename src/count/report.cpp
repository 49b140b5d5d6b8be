#include <string>

#include "count/count.h"
#include "roundtrip/names.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

bool EndsWithJson(const std::string& path) {
  if (path.size() < 5) return false;
  std::string end = path.substr(path.size() - 5);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".json";
}

// A field quoted when it holds a comma, a quote or a line break, its quotes doubled.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

void WriteCsv(const CountReport& report, FileWriter& out) {
  // The CJK column comes last, so that readers that take the columns by position still find
  // the earlier ones where they were.
  out.WriteLine("path,segments,words,characters,repeated,not_counted,cjk_characters");
  auto row = [&](const DrawingCount& d) {
    out.WriteLine(CsvField(d.path) + "," + std::to_string(d.segments) + "," +
                  std::to_string(d.words) + "," + std::to_string(d.characters) + "," +
                  std::to_string(d.repeated) + "," + CsvField(d.not_counted) + "," +
                  std::to_string(d.cjk_characters));
  };
  for (const DrawingCount& d : report.drawings) row(d);
  row(report.total);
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

std::string JsonFigures(const DrawingCount& d) {
  std::string s = "\"segments\": " + std::to_string(d.segments) +
                  ", \"words\": " + std::to_string(d.words) +
                  ", \"cjk_characters\": " + std::to_string(d.cjk_characters) +
                  ", \"characters\": " + std::to_string(d.characters) +
                  ", \"repeated\": " + std::to_string(d.repeated);
  if (!d.not_counted.empty()) s += ", \"not_counted\": " + JsonString(d.not_counted);
  return s;
}

void WriteJson(const CountReport& report, FileWriter& out) {
  out.Write("{\n  \"drawings\": [");
  for (std::size_t i = 0; i < report.drawings.size(); ++i) {
    const DrawingCount& d = report.drawings[i];
    out.Write(i == 0 ? "\n" : ",\n");
    out.Write("    {\"path\": " + JsonString(d.path) + ", " + JsonFigures(d) + "}");
  }
  out.Write(report.drawings.empty() ? "],\n" : "\n  ],\n");
  out.Write("  \"total\": {" + JsonFigures(report.total) + "}\n}\n");
}

}  // namespace

void WriteCountReport(const CountReport& report, const std::string& path) {
  FileWriter out(path, FileWriter::Temporary{});
  if (EndsWithJson(path)) {
    WriteJson(report, out);
  } else {
    WriteCsv(report, out);
  }
  out.ReplaceTarget();
}

}  // namespace verbadraft
