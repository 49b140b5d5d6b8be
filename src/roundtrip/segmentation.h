// Value segmentation: how an extracted value is cut into formatting codes and text segments.
#pragma once

#include <string_view>
#include <vector>

#include "roundtrip/paragraphs.h"
#include "roundtrip/value_guard.h"

namespace verbadraft {

// Whether the character after a code's backslash ends the code: the paragraph break "\P", the
// codes that take no argument (non-breaking space, underline, overline and strike-through on and
// off, column break, dimension line break), and the escapes of a backslash and of the braces,
// which stay with the codes so that the translator never edits an escape.
constexpr bool EndsCode(char16_t letter) {
  switch (letter) {
    case u'P':
    case u'~':
    case u'L':
    case u'l':
    case u'O':
    case u'o':
    case u'K':
    case u'k':
    case u'N':
    case u'X':
    case u'\\':
    case u'{':
    case u'}':
      return true;
    default:
      return false;
  }
}

// Whether the backslash at i starts a "\U+XXXX" escape, which stands for a character of the
// text and opens no code.
constexpr bool IsUnicodeEscape(std::u16string_view v, std::size_t i) {
  return i + 2 < v.size() && v[i] == u'\\' && (v[i + 1] == u'U' || v[i + 1] == u'u') &&
         v[i + 2] == u'+';
}

// Walks a paragraph text's value and reports, in order, each maximal run of formatting
// characters and each text segment. A backslash (other than one that starts "\U+") opens a
// code: one that takes no argument ends with its letter (see EndsCode); any other runs, with
// what follows its letter, up to the first ";" or "}", a "{" not followed by a backslash that
// opens a code, or the "P" of a backslash-P, and a backslash or a "|" inside that argument
// opens nothing new (the font code "\fArial|b1|i0;" keeps its bars). A "{" opens a code that
// ends the same way; a "}" met in text is a formatting character of its own. A "|" anywhere
// else is a character of the text: paragraph texts draw it as one.
template <class OnFormat, class OnSegment>
void SegmentParagraphText(std::u16string_view v, OnFormat&& on_format, OnSegment&& on_segment) {
  constexpr auto npos = std::u16string_view::npos;
  const std::size_t n = v.size();
  bool mode = false;
  bool in_argument = false;  // inside a code that runs to a terminator
  bool letter_next = false;  // the previous character was the backslash that opened a code
  std::size_t seg_start = npos;
  std::size_t fmt_start = npos;
  auto flush_format = [&](std::size_t end) {
    if (fmt_start != npos) {
      on_format(v.substr(fmt_start, end - fmt_start));
      fmt_start = npos;
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = v[i];
    const bool letter = letter_next;
    letter_next = false;
    if (!letter) {
      if (c == u'\\') {
        if (!IsUnicodeEscape(v, i)) {
          letter_next = !in_argument;
          mode = true;
        }
      } else if (c == u'{' || c == u'}') {
        mode = true;
      }
    }
    if (!mode && seg_start == npos) {
      flush_format(i);
      seg_start = i;
    }
    if (seg_start != npos && (mode || i + 1 == n)) {
      on_segment(v.substr(seg_start, (mode ? i : i + 1) - seg_start));
      seg_start = npos;
    }
    if (mode && fmt_start == npos) fmt_start = i;
    if (mode) {
      if (letter && EndsCode(c)) {
        mode = false;
      } else if (c == u'}' || c == u';') {
        mode = false;
      } else if (c == u'{' && (i + 1 >= n || v[i + 1] != u'\\' || IsUnicodeEscape(v, i + 1))) {
        mode = false;
      } else if (c == u'P' && i > 0 && v[i - 1] == u'\\') {
        mode = false;
      } else if (letter) {
        in_argument = true;
      }
    }
    if (!mode) in_argument = false;
  }
  flush_format(n);
}

// Walks a value as its kind reads it. A single-line value (a text, an attribute, a name) knows
// no formatting codes: CAD programs draw its backslashes, braces and bars as characters, and
// its "%%" codes and "\U+" escapes stand for characters of the text, so the whole value is
// one segment. A paragraph text is cut as SegmentParagraphText cuts it, but for a paragraph
// break inside a sentence (see BreakInsideSentence): the segments on either side of it and the
// break itself are one segment, so that the sentence is translated whole.
template <class OnFormat, class OnSegment>
void SegmentValue(std::u16string_view v, ValueKind kind, OnFormat&& on_format,
                  OnSegment&& on_segment) {
  if (kind != ValueKind::kParagraph) {
    if (!v.empty()) on_segment(v);
    return;
  }
  // A segment waits, with the formatting run after it, for the next segment to tell whether
  // the run is a break inside a sentence.
  std::u16string_view held, run;
  bool holding = false;
  auto release = [&] {
    if (!holding) return;
    on_segment(held);
    if (!run.empty()) on_format(run);
    holding = false;
    run = {};
  };
  SegmentParagraphText(
      v,
      [&](std::u16string_view format) {
        if (holding && run.empty()) {
          run = format;
        } else {
          release();
          on_format(format);
        }
      },
      [&](std::u16string_view segment) {
        if (holding && !run.empty() && BreakInsideSentence(held, run, segment)) {
          held = v.substr(static_cast<std::size_t>(held.data() - v.data()),
                          static_cast<std::size_t>(segment.data() + segment.size() - held.data()));
          run = {};
          return;
        }
        release();
        held = segment;
        holding = true;
      });
  release();
}

}  // namespace verbadraft
