/*
 * Converts between a drawing's raw byte values and UTF-16 text. Decodificar and Codificar choose
 * UTF-8 for versions above 1018 and the given code page otherwise. Uni expands "\U+XXXX" escapes
 * after decoding; Uni2, EscapeUnheld and CodificarHeldAppend add such escapes before encoding, so
 * the text fits the target encoding. The basInCodePage helpers, DecodeUTF8 and EncodeUTF8 stop at
 * the first NUL, while Decodificar keeps NULs. Malformed escapes and characters a page lacks are
 * thrown as Error.
 */
#include "codec/codec.h"

#include "codec/utf8.h"

namespace verbadraft {

const CodePage& DrawingEncoding(int ver, const CodePage& ansi) {
  // Held in a static shared_ptr, so the reference returned for UTF-8 stays valid for the life of
  // the program.
  static const auto utf8_page = CodePage::Utf8();
  return IsUtf8Version(ver) ? *utf8_page : ansi;
}

namespace basInCodePage {

std::string ToCodePage(std::u16string_view text, const CodePage& page) {
  // When there is no NUL, find gives npos and substr keeps the whole text.
  return page.Encode(text.substr(0, text.find(u'\0')));
}

std::u16string FromCodePage(std::string_view bytes, const CodePage& page) {
  return page.Decode(bytes.substr(0, bytes.find('\0')));
}

}  // namespace basInCodePage

// In UTF-8, ill-formed bytes become U+FFFD rather than failing.
void DecodificarAppend(std::string_view x, int ver, const CodePage& ansi, std::u16string& out) {
  if (IsUtf8Version(ver)) {
    // A NUL byte is part of the line like any other: cutting there would lose the rest.
    utf8::DecodeAppend(x, out);
  } else {
    ansi.DecodeAppend(x, out);
  }
}

std::u16string Decodificar(std::string_view x, int ver, const CodePage& ansi) {
  std::u16string s;
  DecodificarAppend(x, ver, ansi, s);
  return s;
}

std::u16string DecodeUTF8(std::string_view cnvUni) {
  // Goes through FromCodePage, so unlike Decodificar it stops at the first NUL byte.
  return basInCodePage::FromCodePage(cnvUni, *CodePage::Utf8());
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

namespace {

// One pair of an escape read as a number from 0 to 255; a single digit at the very end of the
// text counts as a pair on its own.
int HexPair(std::u16string_view text, std::size_t at) {
  // For example, "4" as the last character gives 4, "4G" gives -1, and "E9" gives 233.
  if (at >= text.size()) return -1;
  int hi = HexDigit(text[at]);
  if (hi < 0) return -1;
  if (at + 1 >= text.size()) return hi;
  int lo = HexDigit(text[at + 1]);
  return lo < 0 ? -1 : hi * 16 + lo;
}

}  // namespace

bool IsMalformedEscape(std::u16string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != u'\\' || text[at + 1] != u'U' || text[at + 2] != u'+')
    return false;
  // Two traces: "\U+0041" gives pairs 0x00 and 0x41 and is well formed. "\U+0" ends after one
  // digit, so the pair at at+5 is -1 and it is malformed. "\U+004" ends in a single digit that
  // counts as a pair, so it reads as 0x00 and 0x04.
  return HexPair(text, at + 3) < 0 || HexPair(text, at + 5) < 0;
}

std::u16string Uni(std::u16string_view text, bool keep_line_breaks) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'\\' && i + 2 < text.size() && text[i + 1] == u'U' && text[i + 2] == u'+') {
      if (IsMalformedEscape(text, i)) {
        // At most seven units are shown; a shorter tail is shown as it is.
        std::string shown = utf8::Encode(text.substr(i, 7));
        throw Error("Malformed \\U+ escape \"" + shown + "\" in the text");
      }
      const int high = HexPair(text, i + 3);
      const int low = HexPair(text, i + 5);
      // For example, "\U+20AC" gives 0x20 * 256 + 0xAC = U+20AC.
      char16_t unit = static_cast<char16_t>(high * 256 + low);
      if (keep_line_breaks && (unit == u'\r' || unit == u'\n')) {
        // The escape is copied unchanged, so a CR or LF never appears as a real line break in the
        // result.
        out.append(text.substr(i, 7));
      } else {
        out.push_back(unit);
      }
      // For a short tail such as "\U+004", this steps past the end and the loop stops.
      i += 7;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

void CodificarAppend(std::u16string_view x, int ver, const CodePage& ansi, std::string& out) {
  if (IsUtf8Version(ver)) {
    utf8::EncodeAppend(x, out);
  } else {
    ansi.EncodeAppend(x, out);
  }
}

std::string Codificar(std::u16string_view x, int ver, const CodePage& ansi) {
  std::string s;
  CodificarAppend(x, ver, ansi, s);
  return s;
}

std::string EncodeUTF8(std::u16string_view cnvUni) {
  std::string bytes = basInCodePage::ToCodePage(cnvUni, *CodePage::Utf8());
  // Every byte gets a NUL of its own, so "ab" becomes "ab\0\0". Because of ToCodePage, the text is
  // also cut at its first NUL first.
  bytes.append(bytes.size(), '\0');
  return bytes;
}

std::u16string Hex2(unsigned value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Only the low eight bits count, so 0x1A5 gives "A5".
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

namespace {

void AppendEscape(char16_t unit, std::u16string& out) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Always four digits: 0x20AC becomes "\U+20AC" and 0xE9 becomes "\U+00E9".
  const char16_t escape[7] = {u'\\',
                              u'U',
                              u'+',
                              kDigits[(unit >> 12) & 0xF],
                              kDigits[(unit >> 8) & 0xF],
                              kDigits[(unit >> 4) & 0xF],
                              kDigits[unit & 0xF]};
  out.append(escape, 7);
}

}  // namespace

void Uni2Append(std::u16string_view text, const CodePage& encoding, std::u16string& out) {
  for (char16_t unit : text) {
    // Every unit of 256 or above is escaped even for UTF-8, whose HoldsLatin1 is true for every
    // unit below 256.
    if (unit < 256 && encoding.HoldsLatin1(unit)) {
      out.push_back(unit);
    } else {
      AppendEscape(unit, out);
    }
  }
}

std::u16string Uni2(std::u16string_view text, const CodePage& encoding) {
  std::u16string out;
  out.reserve(text.size());
  Uni2Append(text, encoding, out);
  return out;
}

std::u16string EscapeUnheld(std::u16string_view text, const CodePage& encoding) {
  std::u16string out;
  out.reserve(text.size());
  EscapeUnheldAppend(text, encoding, out);
  return out;
}

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void EscapeUnheldAppend(std::u16string_view text, const CodePage& encoding, std::u16string& out) {
  // For double-byte pages, the whole text is tried in one Encode. If it succeeds, the bytes are
  // dropped and the text is copied unchanged. If it throws, the loop below escapes unit by unit.
  if (!encoding.is_utf8() && !encoding.is_single_byte()) {
    // Double-byte pages: one conversion for the usual text they hold whole.
    try {
      encoding.Encode(text);
      out.append(text);
      return;
    } catch (const Error&) {
    }
  }
  // Example for Windows-1252: "é€Ω" keeps é and € and turns Ω into "\U+03A9".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // A character above U+FFFF: UTF-8 holds it; a code page gets both halves escaped.
      if (encoding.is_utf8()) {
        out.append(text.substr(i, 2));
      } else {
        AppendEscape(c, out);
        AppendEscape(text[i + 1], out);
      }
      ++i;
    } else if (encoding.Holds(c)) {
      out.push_back(c);
    } else {
      AppendEscape(c, out);  // an unpaired surrogate too, which no encoding writes
    }
  }
}

void CodificarHeldAppend(std::u16string_view x, int ver, const CodePage& ansi, std::string& out) {
  std::u16string held;
  held.reserve(x.size());
  // Escaping happens first, against the encoding the version writes in, so the CodificarAppend
  // that follows meets only held characters and the ASCII of the escapes.
  EscapeUnheldAppend(x, DrawingEncoding(ver, ansi), held);
  CodificarAppend(held, ver, ansi, out);
}

}  // namespace verbadraft
