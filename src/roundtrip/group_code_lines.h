// The tests of single lines of a drawing's tag stream that the header scan, the refusal of
// files that are no text drawing and the main scan share.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace verbadraft {

// Whether a line, of bytes or of UTF-16 units, is exactly this ASCII marker. The header scan
// may read a whole drawing that declares no version, so lines are compared where they lie.
template <class Char>
inline bool IsLine(std::basic_string_view<Char> line, std::string_view marker) {
  if (line.size() != marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i)
    if (static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(line[i])) !=
        static_cast<unsigned char>(marker[i]))
      return false;
  return true;
}

// A line without the blanks (spaces and tabs) around its value.
template <class Char>
inline std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> s) {
  auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether a line holds a group code: a whole number of up to six digits, perhaps negative,
// with blanks around it.
inline bool IsGroupCodeLine(std::string_view line) {
  std::size_t i = 0, n = line.size();
  while (i < n && line[i] == ' ') ++i;
  while (n > i && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  if (i < n && line[i] == '-') ++i;
  if (i == n || n - i > 6) return false;
  for (; i < n; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  return true;
}

// Whether a group-code line holds a group code as the rebuild reads it back from the trans2
// file: NUL bytes left out, at most 16 ASCII characters, a whole number with blanks around it.
inline bool HoldsGroupCode(std::string_view line) {
  std::string bytes;
  for (char c : line) {
    if (c == '\0') continue;
    if (static_cast<unsigned char>(c) >= 0x80 || bytes.size() > 16) return false;
    bytes.push_back(c);
  }
  return IsGroupCodeLine(bytes);
}

}  // namespace verbadraft
