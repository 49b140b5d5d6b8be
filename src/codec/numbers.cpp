#include "codec/numbers.h"

#include <charconv>
#include <system_error>

namespace verbadraft {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string ToChars(double value, std::chars_format format, int precision) {
  char buffer[400];  // room for the largest double in fixed notation
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// The number at `text`'s start: its value, how many characters it takes (0: none) and whether
// it lies beyond a double's range.
struct Reading {
  double value = 0;
  std::size_t used = 0;
  bool out_of_range = false;
};

Reading Read(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  // from_chars takes a '-' but not a '+'; DXF writers put either before a number.
  if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-' &&
      text[at + 1] != '+')
    ++at;
  Reading r;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), r.value);
  if (end == text.data() + at) return {};
  r.used = static_cast<std::size_t>(end - text.data());
  r.out_of_range = ec == std::errc::result_out_of_range;
  if (r.out_of_range) r.value = 0;
  return r;
}

}  // namespace

double LeadingNumber(std::string_view text, std::size_t* used) {
  const Reading r = Read(text);
  if (used) *used = r.used;
  return r.value;
}

std::optional<double> ParseNumber(std::string_view value) {
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  const Reading r = Read(value);
  if (r.used == 0 || r.used != value.size() || r.out_of_range) return std::nullopt;
  return r.value;
}

std::string FormatFixed(double value, int decimals) {
  std::string s = ToChars(value, std::chars_format::fixed, decimals);
  if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') s.erase(0, 1);
  return s;
}

std::string FormatTrimmed(double value, int decimals) {
  std::string s = FormatFixed(value, decimals);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string FormatSignificant(double value, int significant) {
  return ToChars(value, std::chars_format::general, significant);
}

}  // namespace verbadraft
