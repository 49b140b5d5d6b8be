#include "xliff/units.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "roundtrip/scanner.h"
#include "roundtrip/segmentation.h"

namespace verbadraft::xliff {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The code unit of a "\U+XXXX" escape at the start of s; -1 when s does not start with one.
long EscapeAt(std::u16string_view s) {
  if (s.size() < 7 || s[0] != u'\\' || s[1] != u'U' || s[2] != u'+') return -1;
  long v = 0;
  for (int i = 3; i < 7; ++i) {
    int h = HexValue(s[i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Text of a segment as text runs, with the characters XML cannot carry as <ph> elements.
void AppendText(std::u16string_view text, std::vector<Inline>& out) {
  std::u16string run;
  auto flush = [&] {
    if (!run.empty()) out.push_back({Inline::kText, std::move(run)});
    run.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      run += text.substr(i, 2);
      ++i;
    } else if (UnfitForXml(c) || IsHigh(c) || IsLow(c)) {
      flush();
      out.push_back({Inline::kPh, EscapeOf(c)});
    } else {
      run.push_back(c);
    }
  }
  flush();
}

// The codes of a run of formatting characters: a code that starts with "{" opens a brace
// group, a "}" closes one, every other code stands alone.
void AppendCodes(std::u16string_view run, std::vector<Inline>& out) {
  for (std::u16string_view code : SplitCodes(run)) {
    Inline::Kind kind = code.front() == u'{' ? Inline::kItOpen
                        : code == u"}"       ? Inline::kItClose
                                             : Inline::kPh;
    out.push_back({kind, std::u16string(code)});
  }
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

std::vector<Inline> BuildUnit(std::u16string_view template_line,
                              const std::vector<SegmentText>& segments) {
  std::vector<Inline> unit;
  if (segments.empty()) return unit;
  std::size_t at = template_line.find(IdentifierToken(segments.front().id));
  if (at == std::u16string_view::npos) return unit;
  for (const SegmentText& s : segments) {
    std::size_t token = template_line.find(IdentifierToken(s.id), at);
    if (token == std::u16string_view::npos) token = template_line.size();
    AppendCodes(template_line.substr(at, token - at), unit);
    AppendText(s.text, unit);
    at = std::min(token + 10, template_line.size());
  }
  AppendCodes(template_line.substr(at), unit);
  PairAndNumber(unit);
  return unit;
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

}  // namespace verbadraft::xliff
