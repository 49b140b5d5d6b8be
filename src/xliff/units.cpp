#include "xliff/units.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "codec/codec.h"
#include "roundtrip/paragraphs.h"
#include "roundtrip/scanner.h"

namespace verbadraft::xliff {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code unit of a "\U+XXXX" escape at the start of s; -1 when s does not start with one.
long EscapeAt(std::u16string_view s) {
  if (s.size() < 7 || s[0] != u'\\' || s[1] != u'U' || s[2] != u'+') return -1;
  long v = 0;
  for (int i = 3; i < 7; ++i) {
    int h = HexDigit(s[i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

void PushText(std::u16string_view text, std::vector<Inline>& out) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == Inline::kText) {
    out.back().text += text;
  } else {
    out.push_back({Inline::kText, std::u16string(text)});
  }
}

// Text as text runs, with the characters XML cannot carry as <ph> elements.
void AppendText(std::u16string_view text, std::vector<Inline>& out) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
    } else if (UnfitForXml(c) || IsHigh(c) || IsLow(c)) {
      PushText(text.substr(run, i - run), out);
      out.push_back({Inline::kPh, EscapeOf(c)});
      run = i + 1;
    }
  }
  PushText(text.substr(run), out);
}

// A code: one that starts with "{" opens a brace group, a "}" closes one, every other code
// stands alone; a code that stands for a character (the non-breaking space of a paragraph
// text) is that character.
void AppendCode(std::u16string_view code, TextKind kind, std::vector<Inline>& out) {
  if (char16_t c = CodeCharacter(code, kind)) return PushText(std::u16string_view(&c, 1), out);
  Inline::Kind k = code.front() == u'{' ? Inline::kItOpen
                   : code == u"}"       ? Inline::kItClose
                                        : Inline::kPh;
  out.push_back({k, std::u16string(code)});
}

bool HoldsBrace(const Inline& e) { return e.kind == Inline::kItOpen || e.kind == Inline::kItClose; }
// A <ph> that carries a character XML cannot hold is read back as that character, and a break
// inside a sentence and a text field's value are the translator's to move alone: each stays an
// element of its own.
bool Joinable(const Inline& e) {
  return e.kind != Inline::kText && !(e.kind == Inline::kPh && CarriedCharacter(e.text) != 0) &&
         !IsBreak(e) && !e.field;
}

// Neighbouring codes with no text between them become one element (a formatting run such as
// "{\C1;\fTimes|b0;\H1.4x;" is one tag), each element holding one brace at most, so that
// braces still pair.
void JoinCodes(std::vector<Inline>& unit) {
  std::vector<Inline> joined;
  for (Inline& e : unit) {
    if (!joined.empty() && Joinable(joined.back()) && Joinable(e) &&
        !(HoldsBrace(joined.back()) && HoldsBrace(e))) {
      Inline& last = joined.back();
      last.text += e.text;
      if (HoldsBrace(e)) last.kind = e.kind;
      continue;
    }
    joined.push_back(std::move(e));
  }
  unit = std::move(joined);
}

// Pairs the braces of the unit and numbers its inline elements in order.
void PairAndNumber(std::vector<Inline>& unit) {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    if (unit[i].kind == Inline::kItOpen) {
      open.push_back(i);
    } else if (unit[i].kind == Inline::kItClose && !open.empty()) {
      unit[open.back()].kind = Inline::kBpt;
      unit[i].kind = Inline::kEpt;
      unit[i].id = static_cast<int>(open.back());  // the index for now; made an id below
      open.pop_back();
    }
  }
  int next = 0;
  for (auto& e : unit) {
    if (e.kind == Inline::kText) continue;
    e.id = e.kind == Inline::kEpt ? unit[static_cast<std::size_t>(e.id)].id : ++next;
  }
}

// One paragraph's part of the template line as a unit: its codes, and the text of each token's
// segment, taken from the front of the segments.
std::vector<Inline> BuildParagraph(std::u16string_view line, std::u16string_view span,
                                   const std::vector<SegmentText>& segments, std::size_t& next,
                                   const UnitStyle& style, std::vector<Spelled>& spelled) {
  auto codes = [&](std::u16string_view run, std::vector<Inline>& unit) {
    for (std::u16string_view code : SplitCodes(run)) {
      if (char16_t c = CodeCharacter(code, style.kind))
        spelled.push_back({c, std::u16string(code)});
      AppendCode(code, style.kind, unit);
    }
  };
  std::vector<Inline> unit;
  std::size_t i = 0;
  while (i < span.size()) {
    if (IsTokenAt(span, i)) {
      if (next < segments.size()) {
        NoteSpellings(segments[next].text, style.kind, style.page, spelled);
        for (const TextPiece& piece : ShowSpecials(segments[next].text, style.kind, style.page)) {
          if (piece.code) {
            unit.push_back({Inline::kPh, piece.text});
          } else {
            AppendText(piece.text, unit);
          }
        }
        ++next;
      }
      i += 10;
      continue;
    }
    std::size_t end = i;
    while (end < span.size() && !IsTokenAt(span, end)) ++end;
    // The run's text fields' values, each a <ph> of its own, and its codes around them.
    const std::size_t base = static_cast<std::size_t>(span.data() - line.data());
    if (style.fields != nullptr) {
      for (const FieldSpan& f : *style.fields) {
        if (f.start < base + i || f.start + f.size > base + end) continue;
        codes(span.substr(i, f.start - base - i), unit);
        Inline field{Inline::kPh, std::u16string(span.substr(f.start - base, f.size))};
        field.field = true;
        unit.push_back(std::move(field));
        i = f.start - base + f.size;
      }
    }
    codes(span.substr(i, end - i), unit);
    i = end;
  }
  JoinCodes(unit);
  PairAndNumber(unit);
  return unit;
}

}  // namespace

bool UnfitForXml(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF; }

std::u16string EscapeOf(char16_t c) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  return {u'\\',       u'U', u'+', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
          kHex[c & 15]};
}

std::u16string CodeToXml(std::u16string_view code) {
  std::u16string s;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char16_t c = code[i];
    if (IsHigh(c) && i + 1 < code.size() && IsLow(code[i + 1])) {
      s += code.substr(i++, 2);
    } else if (UnfitForXml(c) || IsHigh(c) || IsLow(c)) {
      s += EscapeOf(c);
    } else {
      s.push_back(c);
    }
  }
  return s;
}

std::u16string CodeFromXml(std::u16string_view code) {
  std::u16string s;
  for (std::size_t i = 0; i < code.size(); ++i) {
    long v = code[i] == u'\\' ? EscapeAt(code.substr(i)) : -1;
    if (v >= 0 && UnfitForXml(static_cast<char16_t>(v))) {
      s.push_back(static_cast<char16_t>(v));
      i += 6;
    } else {
      s.push_back(code[i]);
    }
  }
  return s;
}

char16_t CarriedCharacter(std::u16string_view ph) {
  if (ph.size() != 7) return 0;
  long v = EscapeAt(ph);
  if (v < 0) return 0;
  const auto c = static_cast<char16_t>(v);
  return UnfitForXml(c) || IsHigh(c) || IsLow(c) ? c : 0;
}

std::vector<ValueUnit> BuildUnits(std::u16string_view template_line,
                                  const std::vector<SegmentText>& segments,
                                  const UnitStyle& style) {
  std::vector<ValueUnit> units;
  if (segments.empty()) return units;
  const std::size_t at = template_line.find(IdentifierToken(segments.front().id));
  if (at == std::u16string_view::npos) return units;
  std::size_t next = 0;
  std::vector<Spelled> spelled;
  for (const TemplateParagraph& p : Paragraphs(template_line.substr(at))) {
    if (!p.text) continue;
    spelled.clear();
    ValueUnit& u = units.emplace_back();
    u.paragraph = p.number;
    u.content = BuildParagraph(template_line, p.span, segments, next, style, spelled);
    u.spelling = SpellingsText(spelled, style.kind);
  }
  return units;
}

std::vector<Inline> TextInlines(std::u16string_view text) {
  std::vector<Inline> line;
  AppendText(text, line);
  int next = 0;
  for (Inline& e : line)
    if (e.kind != Inline::kText) e.id = ++next;
  return line;
}

bool HasLetter(const std::vector<Inline>& unit) {
  for (const Inline& e : unit) {
    if (e.kind != Inline::kText) continue;
    const std::u16string& t = e.text;
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(t.size()); i < n;) {
      UChar32 c;
      U16_NEXT(t.data(), i, n, c);
      if (u_isalpha(c)) return true;
    }
  }
  return false;
}

std::vector<SegmentText> TakeSegmentsOf(std::deque<SegmentText>& told,
                                        std::u16string_view template_line) {
  std::vector<SegmentText> mine;
  while (!told.empty() &&
         template_line.find(IdentifierToken(told.front().id)) != std::u16string_view::npos) {
    mine.push_back(std::move(told.front()));
    told.pop_front();
  }
  return mine;
}

}  // namespace verbadraft::xliff
