#include "layout/text_metrics.h"

#include <algorithm>
#include <cstdlib>

#include "codec/numbers.h"
#include "codec/utf8.h"

namespace verbadraft::layout {

namespace {

// The code point at i, a surrogate pair taken whole; i moves past it.
char32_t Next(std::u16string_view s, std::size_t& i) {
  const char16_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

bool IsHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "\U+XXXX" at i (on its backslash): the character, and i past it; 0 when there is none.
char32_t UnicodeEscape(std::u16string_view s, std::size_t& i) {
  if (i + 7 > s.size() || s[i + 1] != u'U' || s[i + 2] != u'+') return 0;
  char32_t v = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    if (!IsHex(s[k])) return 0;
    v = v * 16 + static_cast<char32_t>(s[k] <= u'9' ? s[k] - u'0' : (s[k] | 0x20) - u'a' + 10);
  }
  i += 7;
  return v;
}

// A "%%" code of a single-line text at i (on its first "%"): the character it draws (0 for the
// toggles, which draw none), i past it; false when there is no code at i.
bool PercentCode(std::u16string_view s, std::size_t& i, char32_t& drawn) {
  if (i + 2 >= s.size() || s[i] != u'%' || s[i + 1] != u'%') return false;
  const char16_t c = s[i + 2] | 0x20;
  if (c >= u'0' && c <= u'9') {
    std::size_t k = i + 2;
    char32_t v = 0;
    while (k < s.size() && k < i + 5 && s[k] >= u'0' && s[k] <= u'9') v = v * 10 + (s[k++] - u'0');
    drawn = v;
    i = k;
    return true;
  }
  switch (c) {
    case u'd':
      drawn = U'\u00B0';
      break;
    case u'p':
      drawn = U'\u00B1';
      break;
    case u'c':
      drawn = U'\u2300';
      break;
    case u'%':
      drawn = U'%';
      break;
    case u'u':
    case u'o':
    case u'k':
      drawn = 0;
      break;
    default:
      return false;
  }
  i += 3;
  return true;
}

// The characters a single-line value draws, "%%" codes and "\U+" escapes read.
template <typename Draw>
void SingleLineCharacters(std::u16string_view value, Draw draw) {
  for (std::size_t i = 0; i < value.size();) {
    char32_t drawn = 0;
    if (PercentCode(value, i, drawn)) {
      if (drawn != 0) draw(drawn);
      continue;
    }
    if (value[i] == u'\\') {
      if (const char32_t u = UnicodeEscape(value, i)) {
        draw(u);
        continue;
      }
    }
    draw(Next(value, i));
  }
}

void AddMissing(std::u32string& missing, char32_t c) {
  if (missing.find(c) == std::u32string::npos) missing.push_back(c);
}

void AddName(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// A character's advance in its font, or, where the font lacks it, in the font that draws it in
// its place, whose name goes to substitutes.
double Advance(Font& font, char32_t c, std::vector<std::string>* substitutes = nullptr) {
  if (!font.Has(c)) {
    if (Font* substitute = font.Substitute(c)) {
      if (substitutes != nullptr) AddName(*substitutes, substitute->used());
      return substitute->Advance(c);
    }
  }
  return font.Advance(c);
}

double Number(std::u16string_view s) {
  std::string ascii;
  for (char16_t c : s) {
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  return LeadingNumber(ascii);
}

// The reading of a paragraph text's value: what each character is drawn with, and where lines
// break.
class Paragraph {
 public:
  Paragraph(FontCatalog& fonts, const TextLook& look, double wrap_width)
      : fonts_(fonts), wrap_(wrap_width) {
    state_.font = look.font;
    state_.height = look.height;
    state_.width = look.width_factor;
  }

  ParagraphMeasure Measure(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      const char16_t c = s[i];
      if (c == u'{') {
        stack_.push_back(state_);
        ++i;
      } else if (c == u'}') {
        if (!stack_.empty()) {
          state_ = stack_.back();
          stack_.pop_back();
        }
        ++i;
      } else if (c == u'\\' && i + 1 < s.size()) {
        Code(s, i);
      } else if (c == u'^' && i + 1 < s.size()) {
        // Caret codes: ^J and ^M break the line, ^I is a tab, "^ " a caret.
        const char16_t k = s[i + 1];
        if (k == u'J' || k == u'M') Break();
        if (k == u'I') Draw(U' ');
        if (k == u' ') Draw(U'^');
        i += 2;
      } else {
        char32_t drawn = 0;
        if (PercentCode(s, i, drawn)) {
          if (drawn != 0) Draw(drawn);
          continue;
        }
        Draw(Next(s, i));
      }
    }
    Break();
    std::vector<MissingGlyphs> missing;
    for (auto& [font, chars] : missing_) missing.push_back({font->Describe(), chars});
    return {std::move(lines_), std::move(missing), std::move(substitutes_)};
  }

 private:
  struct State {
    Font* font = nullptr;
    double height = 1, width = 1, tracking = 1;
  };
  struct Glyph {
    double advance;
    bool space, cjk;
  };

  // A code after a backslash at i; i moves past it.
  void Code(std::u16string_view s, std::size_t& i) {
    const char16_t k = s[i + 1];
    auto argument = [&]() {
      const std::size_t end = s.find(u';', i + 2);
      std::u16string_view arg =
          s.substr(i + 2, (end == std::u16string_view::npos ? s.size() : end) - (i + 2));
      i = end == std::u16string_view::npos ? s.size() : end + 1;
      return arg;
    };
    switch (k) {
      case u'P':
      case u'N':
        Break();
        i += 2;
        return;
      case u'~':
        Draw(U' ', /*no_break=*/true);
        i += 2;
        return;
      case u'\\':
      case u'{':
      case u'}':
        Draw(k);
        i += 2;
        return;
      case u'U':
        if (const char32_t u = UnicodeEscape(s, i)) {
          Draw(u);
          return;
        }
        break;
      case u'M':
        // "\M+nXXXX": a double-byte character of an Asian code page.
        if (i + 8 <= s.size() && s[i + 2] == u'+') {
          Draw(U'\u4E00');
          i += 8;
          return;
        }
        break;
      case u'H':
      case u'W':
      case u'T': {
        const std::u16string_view arg = argument();
        const bool relative = !arg.empty() && (arg.back() == u'x' || arg.back() == u'X');
        const double v = Number(arg);
        if (v <= 0) return;
        double& target = k == u'H' ? state_.height : k == u'W' ? state_.width : state_.tracking;
        target = relative ? target * v : v;
        return;
      }
      case u'f':
      case u'F': {
        const std::u16string_view arg = argument();
        const std::string name = utf8::Encode(arg.substr(0, arg.find(u'|')));
        if (!name.empty()) state_.font = k == u'f' ? &fonts_.Family(name) : &fonts_.StyleFont(name);
        return;
      }
      case u'S':
        Stack(argument());
        return;
      case u'Q':
      case u'A':
      case u'C':
      case u'c':
      case u'p':
        argument();
        return;
      case u'L':
      case u'l':
      case u'O':
      case u'o':
      case u'K':
      case u'k':
      case u'X':
        i += 2;
        return;
      default:
        break;
    }
    // An unknown code: the backslash is drawn, as CAD programs draw it.
    Draw(U'\\');
    ++i;
  }

  // A stacked fraction, "1/2", "x^2" or "1#2": both parts at seven tenths of the height, one
  // over the other (or side by side after a slanted bar for "#").
  void Stack(std::u16string_view arg) {
    std::size_t split = std::u16string_view::npos;
    for (std::size_t k = 0; k < arg.size(); ++k) {
      if (arg[k] == u'\\') {
        ++k;
        continue;
      }
      if (arg[k] == u'/' || arg[k] == u'^' || arg[k] == u'#') {
        split = k;
        break;
      }
    }
    auto width = [&](std::u16string_view part) {
      double w = 0;
      for (std::size_t k = 0; k < part.size();) {
        if (part[k] == u'\\' && k + 1 < part.size()) ++k;
        w += Advance(Next(part, k)) * 0.7;
      }
      return w;
    };
    if (split == std::u16string_view::npos) {
      Push(width(arg), false, false);
      return;
    }
    const double top = width(arg.substr(0, split)), bottom = width(arg.substr(split + 1));
    Push(arg[split] == u'#' ? top + bottom + Advance(U'/') * 0.7 : std::max(top, bottom), false,
         false);
  }

  double Advance(char32_t c) {
    Font& font = *state_.font;
    if (!font.Has(c)) AddMissing(MissingOf(font), c);
    return layout::Advance(font, c, &substitutes_) * state_.height * state_.width * state_.tracking;
  }

  std::u32string& MissingOf(Font& font) {
    for (auto& [f, chars] : missing_)
      if (f == &font) return chars;
    return missing_.emplace_back(&font, std::u32string()).second;
  }

  void Draw(char32_t c, bool no_break = false) {
    Push(Advance(c), c == U' ' && !no_break, IsCjk(c));
  }

  void Push(double advance, bool space, bool cjk) {
    line_.push_back({advance, space, cjk});
    width_ += advance;
    if (wrap_ <= 0 || width_ <= wrap_ || line_.size() < 2) return;
    // Wrap after the last space, or before the last CJK character, that leaves something on
    // this line.
    for (std::size_t k = line_.size() - 1; k > 0; --k) {
      const bool at_space = line_[k].space;
      const bool between_cjk = line_[k].cjk || line_[k - 1].cjk;
      if (!at_space && !between_cjk) continue;
      std::vector<Glyph> rest(line_.begin() + static_cast<std::ptrdiff_t>(k), line_.end());
      line_.resize(k);
      EndLine();
      while (!rest.empty() && rest.front().space) rest.erase(rest.begin());
      line_ = std::move(rest);
      width_ = 0;
      for (const Glyph& g : line_) width_ += g.advance;
      return;
    }
  }

  void EndLine() {
    while (!line_.empty() && line_.back().space) line_.pop_back();
    double w = 0;
    for (const Glyph& g : line_) w += g.advance;
    lines_.push_back(w);
    line_.clear();
    width_ = 0;
  }

  void Break() { EndLine(); }

  FontCatalog& fonts_;
  double wrap_;
  State state_;
  std::vector<State> stack_;
  std::vector<Glyph> line_;
  double width_ = 0;
  std::vector<double> lines_;
  std::vector<std::pair<Font*, std::u32string>> missing_;  // by font, in order met
  std::vector<std::string> substitutes_;
};

}  // namespace

double AdvanceWidth(const TextLook& look, std::u16string_view text) {
  double w = 0;
  for (std::size_t i = 0; i < text.size();) w += Advance(*look.font, Next(text, i));
  return w * look.height * look.width_factor;
}

std::u32string MissingCharacters(Font& font, std::u16string_view text) {
  std::u32string missing;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = Next(text, i);
    if (!font.Has(c)) AddMissing(missing, c);
  }
  return missing;
}

double SingleLineWidth(const TextLook& look, std::u16string_view value) {
  double w = 0;
  SingleLineCharacters(value, [&](char32_t c) { w += Advance(*look.font, c); });
  return w * look.height * look.width_factor;
}

std::vector<std::string> SubstitutesInSingleLine(Font& font, std::u16string_view value) {
  std::vector<std::string> substitutes;
  SingleLineCharacters(value, [&](char32_t c) { Advance(font, c, &substitutes); });
  return substitutes;
}

std::u32string MissingInSingleLine(Font& font, std::u16string_view value) {
  std::u32string missing;
  SingleLineCharacters(value, [&](char32_t c) {
    if (!font.Has(c)) AddMissing(missing, c);
  });
  return missing;
}

double ParagraphMeasure::width() const {
  double w = 0;
  for (double line : lines) w = std::max(w, line);
  return w;
}

ParagraphMeasure MeasureParagraph(FontCatalog& fonts, const TextLook& look,
                                  std::u16string_view value, double wrap_width) {
  return Paragraph(fonts, look, wrap_width).Measure(value);
}

}  // namespace verbadraft::layout
