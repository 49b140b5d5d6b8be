// The check report as the preview reads it: a CSV file (RFC 4180, UTF-8 with or without a
// byte-order mark) whose header names its columns.
#include <cstdio>
#include <map>
#include <string_view>

#include "codec/codec.h"
#include "codec/error.h"
#include "codec/utf8.h"
#include "drawing/drawing.h"
#include "roundtrip/streams.h"

namespace verbadraft::drawing {

std::vector<Finding> ReadCheckReport(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) throw Error("the check report cannot be opened", path);
  std::string data;
  char buf[1 << 16];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, got);
  std::fclose(f);
  if (data.starts_with("\xEF\xBB\xBF")) data.erase(0, 3);

  // Records of fields; a quoted field may hold commas, doubled quotes and line ends.
  std::vector<std::vector<std::string>> records;
  std::vector<std::uint64_t> record_lines;
  std::vector<std::string> fields(1);
  std::uint64_t line = 1, record_line = 1;
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (quoted) {
      if (c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
        // A field that a spreadsheet program would run as a formula is written with an
        // apostrophe before it: the text is what follows.
        std::string& f = fields.back();
        if (f.size() > 1 && f[0] == '\'' &&
            std::string_view("=+-@\t\r").find(f[1]) != std::string_view::npos)
          f.erase(0, 1);
      } else {
        if (c == '\n') ++line;
        fields.back() += c;
      }
    } else if (c == '"' && fields.back().empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
      was_quoted = false;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      records.push_back(std::move(fields));
      record_lines.push_back(record_line);
      fields.assign(1, {});
      was_quoted = false;
      record_line = ++line;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) throw Error("the check report ends inside a quoted field", path, record_line);
  if (fields.size() > 1 || !fields[0].empty()) {
    records.push_back(std::move(fields));
    record_lines.push_back(record_line);
  }
  if (records.empty()) throw Error("the check report is empty", path);

  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < records[0].size(); ++i) column[records[0][i]] = i;
  for (const char* needed : {"handle", "problem"})
    if (!column.count(needed))
      throw Error(std::string("the check report has no column \"") + needed + "\"", path, 1);
  auto field = [&](const std::vector<std::string>& r, const char* name) {
    auto it = column.find(name);
    return it != column.end() && it->second < r.size() ? r[it->second] : std::string();
  };
  // A field as the drawing's texts are read: UTF-8, each byte sequence that is none as U+FFFD
  // (so that a handle matches the drawing's as read), with its "\U+" escapes read.
  auto text = [&](const std::vector<std::string>& r, const char* name) {
    const std::u16string value = utf8::Decode(field(r, name));
    try {
      return utf8::Encode(Uni(value));
    } catch (const Error&) {
      return utf8::Encode(value);  // a broken escape is shown as written
    }
  };
  std::vector<Finding> findings;
  for (std::size_t k = 1; k < records.size(); ++k) {
    const auto& r = records[k];
    if (r.size() == 1 && r[0].empty()) continue;
    if (r.size() != records[0].size())
      throw Error("a row of " + std::to_string(r.size()) + " fields where the header has " +
                      std::to_string(records[0].size()),
                  path, record_lines[k]);
    findings.push_back({text(r, "unit"), text(r, "handle"), text(r, "object"), text(r, "layer"),
                        text(r, "problem"), text(r, "detail"), text(r, "source"),
                        text(r, "translation")});
  }
  return findings;
}

}  // namespace verbadraft::drawing
