// A field of the CSV files the program writes for spreadsheet programs (the check report of a
// rebuild, the quote analysis), whatever the drawings, the translation files or the file names
// put in it.
#pragma once

#include <string>
#include <string_view>

namespace verbadraft {

// Appends a field: quoted when it holds a comma, a quote or a line break, its quotes doubled.
// A field starting with "=", "+", "-", "@", a tab or a carriage return would be run as a formula
// by spreadsheet programs: it starts with an apostrophe instead, which they show as the text
// that follows it, and is quoted.
inline void AppendCsvField(std::string& row, std::string_view text) {
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    row += text;
    return;
  }
  row.push_back('"');
  if (formula) row.push_back('\'');
  for (char c : text) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

inline std::string CsvField(std::string_view text) {
  std::string field;
  AppendCsvField(field, text);
  return field;
}

}  // namespace verbadraft
