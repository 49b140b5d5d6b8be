#include "roundtrip/specials.h"

#include "codec/codepage.h"

namespace verbadraft {

namespace {

constexpr char16_t kDegree = u'\u00B0', kPlusMinus = u'\u00B1', kDiameter = u'\u2300';
constexpr char16_t kNoBreakSpace = u'\u00A0';

void AddText(std::vector<TextPiece>& out, std::u16string_view text) {
  if (text.empty()) return;
  if (!out.empty() && !out.back().code) {
    out.back().text += text;
  } else {
    out.push_back({false, std::u16string(text)});
  }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

TextKind TextKindOf(std::u16string_view o) {
  if (o == u"TEXT" || o == u"ATTRIB" || o == u"ATTDEF") return TextKind::kSingleLine;
  if (o == u"MTEXT" || o == u"MULTILEADER" || o == u"MLEADER" || o == u"ACAD_TABLE" ||
      o == u"TABLECONTENT" || o == u"DIMENSION" || o == u"ARC_DIMENSION" ||
      o == u"LARGE_RADIAL_DIMENSION")
    return TextKind::kParagraph;
  return TextKind::kName;
}

char16_t CodeCharacter(std::u16string_view code, TextKind kind) {
  return kind == TextKind::kParagraph && code == u"\\~" ? kNoBreakSpace : 0;
}

std::vector<TextPiece> ShowSpecials(std::u16string_view text, TextKind kind, const CodePage* page) {
  std::vector<TextPiece> out;
  if (kind == TextKind::kName) {
    AddText(out, text);
    return out;
  }
  std::size_t plain = 0;  // start of the text not yet taken
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    std::u16string shown;
    std::size_t length = 0;
    bool code = false;
    if (c == u'%' && i + 2 < text.size() && text[i + 1] == u'%') {
      const char16_t k = text[i + 2];
      if (k == u'd' || k == u'D') {
        shown.assign(1, kDegree), length = 3;
      } else if (k == u'p' || k == u'P') {
        shown.assign(1, kPlusMinus), length = 3;
      } else if (k == u'c' || k == u'C') {
        shown.assign(1, kDiameter), length = 3;
      } else if (k == u'%') {
        shown.assign(1, u'%'), length = 3;
      } else if (k == u'u' || k == u'U' || k == u'o' || k == u'O') {
        shown.assign(text.substr(i, 3)), length = 3, code = true;
      } else if (i + 4 < text.size() && IsDigit(k) && IsDigit(text[i + 3]) &&
                 IsDigit(text[i + 4])) {
        const int n = (k - u'0') * 100 + (text[i + 3] - u'0') * 10 + (text[i + 4] - u'0');
        if (n > 0 && n < 128) {
          shown.assign(1, static_cast<char16_t>(n)), length = 5;
        } else if (n >= 128 && n < 256) {
          const char byte = static_cast<char>(n);
          shown = page != nullptr ? page->Decode(std::string_view(&byte, 1))
                                  : std::u16string(1, static_cast<char16_t>(n));
          length = 5;
        }
      }
    } else if (c == u'^' && i + 1 < text.size() && text[i + 1] >= u'@' && text[i + 1] <= u'_') {
      shown.assign(text.substr(i, 2)), length = 2, code = true;
    } else if (kind == TextKind::kParagraph && c == u'\\' && i + 1 < text.size() &&
               (text[i + 1] == u'P' || text[i + 1] == u'~')) {
      // A paragraph break inside a sentence stays in its segment, with the non-breaking spaces
      // around it: the break is a code the translator may move, the spaces are characters.
      if (text[i + 1] == u'P') {
        shown.assign(text.substr(i, 2)), length = 2, code = true;
      } else {
        shown.assign(1, kNoBreakSpace), length = 2;
      }
    }
    if (length == 0) continue;
    AddText(out, text.substr(plain, i - plain));
    if (code) {
      out.push_back({true, std::move(shown)});
    } else {
      AddText(out, shown);
    }
    i += length - 1;
    plain = i + 1;
  }
  AddText(out, text.substr(plain));
  return out;
}

void WriteSpecials(std::u16string_view text, TextKind kind, std::vector<TextPiece>& out) {
  if (kind == TextKind::kName) return AddText(out, text);
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const char16_t* code = c == kDegree      ? u"%%d"
                           : c == kPlusMinus ? u"%%p"
                           : c == kDiameter  ? u"%%c"
                                             : nullptr;
    if (code == nullptr && !(c == kNoBreakSpace && kind == TextKind::kParagraph)) continue;
    AddText(out, text.substr(plain, i - plain));
    if (code != nullptr) {
      AddText(out, code);
    } else {
      out.push_back({true, u"\\~"});
    }
    plain = i + 1;
  }
  AddText(out, text.substr(plain));
}

}  // namespace verbadraft
