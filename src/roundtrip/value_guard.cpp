#include "roundtrip/value_guard.h"

#include "codec/codec.h"
#include "codec/error.h"

namespace verbadraft {

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

void AppendEscape(char16_t c, std::u16string& out) {
  out += u"\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 15]);
}

std::string Named(char16_t c) {
  std::string s = "U+";
  for (int shift = 12; shift >= 0; shift -= 4)
    s.push_back(static_cast<char>(kHex[(c >> shift) & 15]));
  return s;
}

bool IsControl(char16_t c) { return c < 0x20; }

}  // namespace

ValueKind KindOfValue(std::u16string_view object, int code) {
  if (object == u"MTEXT" && (code == 1 || code == 3)) return ValueKind::kParagraph;
  if ((object == u"DIMENSION" || object == u"ARC_DIMENSION" ||
       object == u"LARGE_RADIAL_DIMENSION") &&
      code == 1)
    return ValueKind::kParagraph;
  if ((object == u"MULTILEADER" || object == u"MLEADER") && code == 304)
    return ValueKind::kParagraph;
  if ((object == u"ACAD_TABLE" || object == u"TABLECONTENT") && (code == 1 || code == 302))
    return ValueKind::kParagraph;
  return ValueKind::kOneLine;
}

void ValueKindTracker::Line(std::u16string_view line) {
  if (code_position_) {
    // A group code as the scan reads it: blanks around a whole number of up to six digits.
    std::size_t i = 0, n = line.size();
    while (i < n && line[i] == u' ') ++i;
    while (n > i && (line[n - 1] == u' ' || line[n - 1] == u'\t')) --n;
    const bool negative = i < n && line[i] == u'-';
    if (negative) ++i;
    code_ = i < n && n - i <= 6 ? 0 : -1;
    for (; code_ >= 0 && i < n; ++i)
      code_ = line[i] >= u'0' && line[i] <= u'9' ? code_ * 10 + (line[i] - u'0') : -1;
    if (negative && code_ > 0) code_ = -code_;
    kind_ = ValueKind::kOneLine;
  } else {
    if (code_ == 0) object_.assign(line.substr(0, 64));
    kind_ = KindOfValue(object_, code_);
  }
  code_position_ = !code_position_;
}

bool NeedsGuard(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsControl(c) || IsLineBreak(c) || IsMalformedEscape(text, i)) return true;
  }
  return false;
}

void GuardAppend(std::u16string_view text, ValueKind kind, std::u16string& out) {
  const bool paragraph = kind == ValueKind::kParagraph;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsLineBreak(c)) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += paragraph ? u"\\P" : u" ";
    } else if (c == u'\t') {
      out += paragraph ? u"^I" : u"\t";
    } else if (IsMalformedEscape(text, i)) {
      // "\U+" not followed by its digits would make the drawing unreadable to every reader
      // of escapes: the backslash is written as its own escape, and the text shows as typed.
      AppendEscape(c, out);
    } else if (IsControl(c)) {
      throw Error("holds the control character " + Named(c) +
                  ", which no value of a drawing may hold");
    } else {
      out.push_back(c);
    }
  }
}

std::u16string Guarded(std::u16string_view text, ValueKind kind) {
  std::u16string out;
  out.reserve(text.size());
  GuardAppend(text, kind, out);
  return out;
}

std::u16string ShownForTranslation(std::u16string_view text, ValueKind kind) {
  if (!NeedsGuard(text)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + 6);
  for (char16_t c : text) {
    if (c == u'\t') {
      out += kind == ValueKind::kParagraph ? u"^I" : u"\t";
    } else if (IsControl(c) || IsLineBreak(c)) {
      AppendEscape(c, out);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace verbadraft
