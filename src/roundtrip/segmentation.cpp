#include "roundtrip/segmentation.h"

namespace verbadraft {

std::vector<std::u16string_view> SplitCodes(std::u16string_view run) {
  // The value segmentation's walk over formatting characters, cutting where it leaves a code.
  std::vector<std::u16string_view> codes;
  std::size_t start = 0;
  bool in_argument = false, letter_next = false;
  for (std::size_t i = 0; i < run.size(); ++i) {
    const char16_t c = run[i];
    if (i == start && run.substr(i, 2) == u"<>") {
      // A dimension's measurement, kept out of its text: a code of its own.
      codes.push_back(run.substr(i, 2));
      start = ++i + 1;
      continue;
    }
    const bool letter = letter_next;
    letter_next = false;
    if (!letter && c == u'\\') {
      if (!IsUnicodeEscape(run, i)) letter_next = !in_argument;
    }
    bool ends = false;
    if (letter && EndsCode(c)) {
      ends = true;
    } else if (c == u'}' || c == u';') {
      ends = true;
    } else if (c == u'{' &&
               (i + 1 >= run.size() || run[i + 1] != u'\\' || IsUnicodeEscape(run, i + 1))) {
      ends = true;
    } else if (c == u'P' && i > 0 && run[i - 1] == u'\\') {
      ends = true;
    } else if (letter || c == u'|') {
      in_argument = true;
    }
    if (ends || i + 1 == run.size()) {
      codes.push_back(run.substr(start, i + 1 - start));
      start = i + 1;
      in_argument = false;
    }
  }
  return codes;
}

}  // namespace verbadraft
