#include "drawing/text_metrics.h"

#include "codec/utf8.h"

namespace verbadraft::drawing {

namespace {

// Advance widths of a plain sans-serif face in cap heights, by kind of character: the
// proportions of the DejaVu Sans face the preview names.
double Advance(char16_t c) {
  if (c == u' ' || c == 0xA0) return 0.44;
  if (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60)))
    return 1.37;  // CJK ideographs, kana, hangul and full-width forms: one em
  switch (c) {
    case u'i':
    case u'j':
    case u'l':
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'\'':
    case u'|':
    case u'!':
    case u'I':
      return 0.4;
    case u'f':
    case u't':
    case u'r':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'-':
      return 0.6;
    case u'm':
    case u'w':
    case u'M':
    case u'W':
      return 1.3;
    default:
      break;
  }
  if (c >= u'A' && c <= u'Z') return 0.95;
  if (c >= u'0' && c <= u'9') return 0.87;
  return 0.85;
}

}  // namespace

double MeasureText(std::string_view text, std::string_view /*family*/, double cap_height) {
  double w = 0;
  for (char16_t c : utf8::Decode(text))
    if (c < 0xDC00 || c > 0xDFFF) w += Advance(c);  // a surrogate pair is one character
  return w * cap_height;
}

double EmSize(std::string_view /*family*/, double cap_height) { return cap_height / 0.73; }

}  // namespace verbadraft::drawing
