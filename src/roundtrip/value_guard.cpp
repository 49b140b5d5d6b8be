/*
 * Implements the guard between translation texts and the drawing. It classifies a value by object
 * name and group code, then either rewrites a translated text for the rebuild or escapes a
 * drawing's own text for the translator. NeedsGuard and GuardAppend test the same per-character
 * cases (control characters, line breaks, malformed escapes), so they must change together.
 * ShownForTranslation uses NeedsGuard as its fast-path test.
 */
#include "roundtrip/value_guard.h"

#include "codec/codec.h"
#include "codec/error.h"

namespace verbadraft {

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

void AppendEscape(char16_t c, std::u16string& out) {
  out += u"\\U+";
  // Four hex digits from the high nibble down. A tab gives "\U+0009", and NEL gives "\U+0085".
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 15]);
}

std::string Named(char16_t c) {
  std::string s = "U+";
  for (int shift = 12; shift >= 0; shift -= 4)
    s.push_back(static_cast<char>(kHex[(c >> shift) & 15]));
  return s;
}

// Tab, CR and LF are below 0x20 too; the callers test for those first.
bool IsControl(char16_t c) { return c < 0x20; }

}  // namespace

ValueKind KindOfValue(std::u16string_view object, int code) {
  // Only codes 1, 3, 302 and 304 can hold a paragraph text; any other code is one line in every
  // object.
  if (code != 1 && code != 3 && code != 302 && code != 304) return ValueKind::kOneLine;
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
      // A CR LF pair consumes both characters and gives one break. In a paragraph, "a\r\nb"
      // becomes "a\Pb".
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += paragraph ? u"\\P" : u" ";
    } else if (c == u'\t') {
      out += paragraph ? u"^I" : u"\t";
    } else if (IsMalformedEscape(text, i)) {
      // "\U+" not followed by its digits would make the drawing unreadable to every reader
      // of escapes: the backslash is written as its own escape, and the text shows as typed.
      AppendEscape(c, out);
    } else if (IsControl(c)) {
      // Only control characters other than tab, CR and LF reach this branch.
      throw Error("holds the control character " + Named(c) +
                  ", which no value of a drawing may hold");
    } else {
      out.push_back(c);
    }
  }
}

std::u16string Guarded(std::u16string_view text, ValueKind kind) {
  std::u16string out;
  // The input size is a lower bound, since escapes only grow the text.
  out.reserve(text.size());
  GuardAppend(text, kind, out);
  return out;
}

std::u16string ShownForTranslation(std::u16string_view text, ValueKind kind) {
  // Most texts need no change and are copied as they are.
  if (!NeedsGuard(text)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + 6);
  // Unlike GuardAppend, control characters are escaped rather than refused, and a CR LF pair gives
  // two escapes.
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
