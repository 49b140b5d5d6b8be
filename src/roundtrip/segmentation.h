// Value segmentation: how an extracted value is cut into formatting codes and text segments.
#pragma once

#include <string_view>

namespace verbadraft {

// Walks the value and reports, in order, each maximal run of formatting characters and each
// text segment. A formatting code runs from a backslash (other than one that starts "\U+"),
// "{" or "|" up to the first ";" or "}", a "{" not followed by a backslash, or the "P" of a
// paragraph break; a "}" met in text is a formatting character of its own.
template <class OnFormat, class OnSegment>
void SegmentValue(std::u16string_view v, OnFormat&& on_format, OnSegment&& on_segment) {
  const std::size_t n = v.size();
  bool mode = false;
  std::size_t seg_start = std::u16string_view::npos;
  std::size_t fmt_start = std::u16string_view::npos;
  auto flush_format = [&](std::size_t end) {
    if (fmt_start != std::u16string_view::npos) {
      on_format(v.substr(fmt_start, end - fmt_start));
      fmt_start = std::u16string_view::npos;
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = v[i];
    if (c == u'\\' || c == u'{' || c == u'|') {
      bool escape =
          c == u'\\' && i + 2 < n && (v[i + 1] == u'U' || v[i + 1] == u'u') && v[i + 2] == u'+';
      if (!escape) mode = true;
    }
    if (c == u'}' && !mode) mode = true;
    if (!mode && seg_start == std::u16string_view::npos) {
      flush_format(i);
      seg_start = i;
    }
    if (seg_start != std::u16string_view::npos && (mode || i + 1 == n)) {
      on_segment(v.substr(seg_start, (mode ? i : i + 1) - seg_start));
      seg_start = std::u16string_view::npos;
    }
    if (mode && fmt_start == std::u16string_view::npos) fmt_start = i;
    if (mode && (c == u'}' || c == u';')) mode = false;
    if (mode && c == u'{' && (i + 1 >= n || v[i + 1] != u'\\')) mode = false;
    if (c == u'P' && i > 0 && v[i - 1] == u'\\') mode = false;
  }
  flush_format(n);
}

}  // namespace verbadraft
