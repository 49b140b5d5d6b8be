#include "roundtrip/specials.h"

#include <algorithm>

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

namespace {

// Walks the specials of a text: on_special(at, length, shown, code) for each, where shown is the
// character it reads as (a code to keep: its own text, with code set).
template <typename OnSpecial>
void WalkSpecials(std::u16string_view text, TextKind kind, const CodePage* page,
                  OnSpecial on_special) {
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
    on_special(i, length, shown, code);
    i += length - 1;
  }
}

}  // namespace

std::vector<TextPiece> ShowSpecials(std::u16string_view text, TextKind kind, const CodePage* page) {
  std::vector<TextPiece> out;
  if (kind == TextKind::kName) {
    AddText(out, text);
    return out;
  }
  std::size_t plain = 0;  // start of the text not yet taken
  WalkSpecials(text, kind, page,
               [&](std::size_t at, std::size_t length, std::u16string& shown, bool code) {
                 AddText(out, text.substr(plain, at - plain));
                 if (code) {
                   out.push_back({true, std::move(shown)});
                 } else {
                   AddText(out, shown);
                 }
                 plain = at + length;
               });
  AddText(out, text.substr(plain));
  return out;
}

std::u16string DefaultSpelling(char16_t c, TextKind kind) {
  if (kind == TextKind::kName) return std::u16string(1, c);
  if (c == kDegree) return u"%%d";
  if (c == kPlusMinus) return u"%%p";
  if (c == kDiameter) return u"%%c";
  if (c == kNoBreakSpace && kind == TextKind::kParagraph) return u"\\~";
  return std::u16string(1, c);
}

void NoteSpellings(std::u16string_view text, TextKind kind, const CodePage* page,
                   std::vector<Spelled>& out) {
  auto plain = [&](std::u16string_view run) {
    for (char16_t c : run) out.push_back({c, std::u16string(1, c)});
  };
  if (kind == TextKind::kName) return plain(text);
  std::size_t from = 0;
  WalkSpecials(text, kind, page,
               [&](std::size_t at, std::size_t length, std::u16string& shown, bool code) {
                 plain(text.substr(from, at - from));
                 // A code is no character; a byte that is no character of the page shows as
                 // nothing.
                 if (!code && shown.size() == 1)
                   out.push_back({shown.front(), std::u16string(text.substr(at, length))});
                 from = at + length;
               });
  plain(text.substr(from));
}

std::u16string SpellingsText(const std::vector<Spelled>& spelled, TextKind kind) {
  // Only the characters a rebuild could spell otherwise than the drawing did: those the
  // drawing wrote as a special somewhere in the unit, and those a rebuild writes as one.
  std::u16string chars;
  bool differs = false;
  for (const Spelled& s : spelled) {
    const bool special = s.spelling.size() > 1 || DefaultSpelling(s.shown, kind).size() > 1;
    if (special && chars.find(s.shown) == std::u16string::npos) chars.push_back(s.shown);
    differs = differs || s.spelling != DefaultSpelling(s.shown, kind);
  }
  std::u16string out;
  if (!differs) return out;
  for (const Spelled& s : spelled) {
    if (chars.find(s.shown) == std::u16string::npos) continue;
    out.push_back(s.shown);
    out.push_back(static_cast<char16_t>(u'0' + s.spelling.size()));
    out += s.spelling;
  }
  return out;
}

Spellings::Spellings(std::u16string_view text) {
  // Each occurrence as the character, the length of its spelling in one digit, the spelling.
  for (std::size_t i = 0; i + 1 < text.size();) {
    const char16_t shown = text[i];
    const std::size_t length = text[i + 1] >= u'1' && text[i + 1] <= u'5' ? text[i + 1] - u'0' : 0;
    if (length == 0 || i + 2 + length > text.size()) break;  // not written by extraction
    queues_[shown].spellings.emplace_back(text.substr(i + 2, length));
    i += 2 + length;
  }
}

const std::u16string* Spellings::Next(char16_t c) {
  const auto it = queues_.find(c);
  if (it == queues_.end()) return nullptr;
  Queue& q = it->second;
  // A character the translation holds more often than the source: as its last spelling.
  const std::u16string& s = q.spellings[std::min(q.next, q.spellings.size() - 1)];
  ++q.next;
  return &s;
}

void WriteSpecials(std::u16string_view text, TextKind kind, std::vector<TextPiece>& out,
                   Spellings* spellings) {
  if (kind == TextKind::kName) return AddText(out, text);
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const std::u16string* spelled = spellings != nullptr ? spellings->Next(c) : nullptr;
    std::u16string_view code = spelled != nullptr ? std::u16string_view(*spelled)
                               : c == kDegree     ? u"%%d"
                               : c == kPlusMinus  ? u"%%p"
                               : c == kDiameter   ? u"%%c"
                               : c == kNoBreakSpace && kind == TextKind::kParagraph ? u"\\~"
                                                                                    : u"";
    if (code.empty() || (code.size() == 1 && code.front() == c)) continue;
    AddText(out, text.substr(plain, i - plain));
    if (code == u"\\~") {
      out.push_back({true, u"\\~"});
    } else {
      AddText(out, code);
    }
    plain = i + 1;
  }
  AddText(out, text.substr(plain));
}

}  // namespace verbadraft
