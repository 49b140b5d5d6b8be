/*
 * Cuts a value's template line into identifier tokens, formatting codes and paragraphs. Paragraphs
 * finds the tokens, hands each run of codes between them to SplitCodes, and closes a paragraph at
 * each "\P" code it gets back. BreakInsideSentence looks at the characters on either side of a run
 * through FirstCharacter and LastCharacter, which read "\U+XXXX" escapes and surrogate pairs as
 * one character each.
 */
#include "roundtrip/paragraphs.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "codec/codec.h"
#include "roundtrip/segmentation.h"

namespace verbadraft {

namespace {

constexpr std::size_t kTokenSize = 10;

// A trailing "\P" on a longer code is pushed as a code of its own, so Paragraphs sees each break
// alone: "{\P" gives "{" then "\P".
void AddCode(std::u16string_view run, std::size_t start, std::size_t end,
             std::vector<std::u16string_view>& codes) {
  std::u16string_view code = run.substr(start, end - start);
  if (code.size() > 2 && code.substr(code.size() - 2) == u"\\P") {
    codes.push_back(code.substr(0, code.size() - 2));
    codes.push_back(code.substr(code.size() - 2));
  } else {
    codes.push_back(code);
  }
}

// The character of a "\U+XXXX" escape standing at i; -1 when none stands there.
int EscapeAt(std::u16string_view s, std::size_t i) {
  // Seven units, with the four hex digits read from i+3; a bad digit gives -1 rather than a
  // partial value.
  if (i + 7 > s.size() || !IsUnicodeEscape(s, i)) return -1;
  int v = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const int h = HexDigit(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

bool IsSpace(UChar32 c) { return c == u' ' || c == 0xA0; }

// The last character of a segment that is no space, its escapes read as their characters;
// -1 for none.
UChar32 LastCharacter(std::u16string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    UChar32 c;
    std::size_t start;
    // An escape that ends exactly at end is taken whole, and a trail surrogate is joined to its
    // lead, so a step back never splits a character.
    if (end >= 7 && EscapeAt(s, end - 7) >= 0) {
      start = end - 7;
      c = EscapeAt(s, start);
    } else {
      start = end - 1;
      c = s[start];
      if (U16_IS_TRAIL(c) && start > 0 && U16_IS_LEAD(s[start - 1]))
        c = U16_GET_SUPPLEMENTARY(s[--start], c);
    }
    if (!IsSpace(c)) return c;
    end = start;
  }
  return -1;
}

// The first character of a segment that is no space, its escapes read as their characters;
// -1 for none.
UChar32 FirstCharacter(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    UChar32 c;
    if (const int e = EscapeAt(s, i); e >= 0) {
      c = e;
      i += 7;
    } else {
      U16_NEXT(s.data(), i, s.size(), c);
    }
    if (!IsSpace(c)) return c;
  }
  return -1;
}

}  // namespace

bool BreakInsideSentence(std::u16string_view before, std::u16string_view run,
                         std::u16string_view after) {
  int breaks = 0;
  // Only two-unit codes "\P" or "\~" may stand in the run; an odd length or any other code gives
  // false.
  for (std::size_t i = 0; i < run.size(); i += 2) {
    if (run[i] != u'\\' || i + 1 >= run.size()) return false;
    if (run[i + 1] == u'P') {
      ++breaks;
    } else if (run[i + 1] != u'~') {
      return false;
    }
  }
  if (breaks != 1) return false;
  const UChar32 end = LastCharacter(before);
  // Example: "of the\Pwall" gives true, "end.\Pwall" and "(see note)\Pwall" give false.
  if (end < 0 || u_charType(end) == U_END_PUNCTUATION) return false;
  if (end == u'.' || end == u':' || end == u';' || end == u'!' || end == u'?') return false;
  const UChar32 next = FirstCharacter(after);
  return next >= 0 && u_islower(next);
}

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
    // Whether the previous unit was a backslash opening a control word outside an argument; a
    // "\U+" escape opens none.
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
    } else if (letter) {
      // A control word's first letter that does not end it starts its argument, where backslashes
      // open no new word.
      in_argument = true;
    }
    // The last unit closes whatever is left, so every unit of the run lands in one code.
    if (ends || i + 1 == run.size()) {
      AddCode(run, start, i + 1, codes);
      start = i + 1;
      in_argument = false;
    }
  }
  return codes;
}

bool IsTokenAt(std::u16string_view l, std::size_t k) {
  if (k + kTokenSize > l.size() || l[k] != u'#' || l[k + 1] != u'#' || l[k + 8] != u'#' ||
      l[k + 9] != u'#')
    return false;
  for (std::size_t i = k + 2; i < k + 8; ++i)
    if (l[i] < u'0' || l[i] > u'9') return false;
  return true;
}

std::vector<TemplateParagraph> Paragraphs(std::u16string_view span) {
  std::vector<TemplateParagraph> paragraphs;
  std::size_t start = 0, i = 0;
  int with_text = 0;
  bool text = false;
  auto close = [&](std::size_t end) {
    paragraphs.push_back({span.substr(start, end - start), text, text ? ++with_text : 0});
    text = false;
  };
  while (i < span.size()) {
    if (IsTokenAt(span, i)) {
      text = true;
      i += kTokenSize;
      continue;
    }
    std::size_t end = i;
    while (end < span.size() && !IsTokenAt(span, end)) ++end;
    const std::u16string_view run = span.substr(i, end - i);
    for (std::u16string_view code : SplitCodes(run)) {
      if (code != u"\\P") continue;
      // The code views run, which views span, so pointer difference gives its offset in span.
      const std::size_t at = static_cast<std::size_t>(code.data() - span.data());
      close(at);
      // The break's two units belong to neither paragraph.
      start = at + 2;
    }
    i = end;
  }
  // A trailing break thus leaves a last empty paragraph without text.
  close(span.size());
  // A single text paragraph is offered whole: "##000001##\P{\fA;}" gives the first paragraph
  // number 0, not 1.
  if (with_text < 2)
    for (TemplateParagraph& p : paragraphs) p.number = 0;
  return paragraphs;
}

}  // namespace verbadraft
