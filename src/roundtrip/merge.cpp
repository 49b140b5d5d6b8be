// The merge's walk over the trans2 lines: each template line written with its tokens replaced
// by the text pair's translations (or handed to the XLIFF unit writing), its text encoded for
// the drawing and its "\f" font codes given the replacement font.
#include "roundtrip/merge.h"

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/charset.h"
#include "roundtrip/paragraphs.h"

namespace verbadraft {

Merge::Merge(Host& host, Translations& translations, TemplateReader& trans2, ReviewOutput& out,
             const DrawingHeader& header, const std::optional<StyleFont>& style_font,
             RunResult& result)
    : host_(host),
      translations_(translations),
      trans2_(trans2),
      out_(out),
      ver_(header.version),
      ansi_(*header.ansi),
      encoding_(DrawingEncoding(ver_, ansi_)),
      escape_(host.Option(Flag::kEscapeAbove255)),
      style_font_(style_font),
      result_(result) {
  // Whether ASCII text is written as its own bytes, untouched by Uni2 (true of UTF-8 and
  // every Windows code page but the double-byte ones that put a yen sign at 5C).
  ascii_as_is_ = true;
  for (char16_t c = 0; c < 0x80 && ascii_as_is_; ++c) {
    try {
      ascii_as_is_ =
          encoding_.HoldsLatin1(c) && Codificar(std::u16string_view(&c, 1), ver_, ansi_) ==
                                          std::string(1, static_cast<char>(c));
    } catch (const Error&) {
      ascii_as_is_ = false;
    }
  }
}

void Merge::Run() {
  std::u16string_view line;
  while (trans2_.Next(line)) {
    if (units_ != nullptr) copy_units_.Line(line);
    if (batch_ != nullptr && (trans2_.line_number() & 0xFFF) == 0)
      batch_->Progress(0.9 * static_cast<double>(trans2_.bytes_read()) / size_);
    try {
      FollowObject(line);
      if (style_font_) {
        TrackStyleTable(line);
        if (add_family_) {
          for (std::u16string_view l :
               {std::u16string_view(u"1001"), std::u16string_view(u"ACAD"),
                std::u16string_view(u"1000"), std::u16string_view(style_font_->family),
                std::u16string_view(u"1071"), std::u16string_view(u"0")}) {
            bytes_.clear();
            Encode(l, /*outside=*/true);
            out_.WriteAddedLine(bytes_);
          }
          add_family_ = false;
        }
        if (!replacement_.empty() || clear_line_) {
          bytes_.clear();
          Encode(replacement_, /*outside=*/true);
          out_.WriteLine(bytes_, LineCode());
          replacement_.clear();
          clear_line_ = false;
          continue;
        }
      }
      MergeLine(line);
    } catch (const Error& e) {
      throw e.At(trans2_.path(), trans2_.line_number());
    }
  }
}

void Merge::MergeLine(std::u16string_view l) {
  line_ = l;
  bytes_.clear();
  // A template line holds a token; any other line, and what only looks like a token in a value
  // extraction takes no text from, is the drawing's own.
  std::size_t p = MayHoldTokens(trans2_.value_code()) ? l.find(u"##") : l.npos;
  while (p != std::u16string_view::npos && !IsTokenAt(l, p)) p = l.find(u"##", p + 1);
  if (p == std::u16string_view::npos) {
    // " " stands for an empty line of the drawing.
    if (ascii_as_is_ && out_.WriteAsciiLine(l == u" " ? std::u16string_view() : l, LineCode()))
      return;
    if (l != u" ") Encode(l, /*outside=*/true);
    out_.WriteLine(bytes_, LineCode());
    return;
  }
  if (const auto id = IdentifierNumber(l.substr(p + 2, 6))) out_.Translated(*id);
  // The guard reads a translation as the value it goes into: only a line that holds one needs
  // to know its kind.
  kind_ = KindOfValue(object_, trans2_.value_code());
  const bool replace = host_.Option(Flag::kReplaceFont);
  std::u16string font;
  if (replace) font = Guarded(utf8::Decode(host_.FontName()), ValueKind::kOneLine);
  const bool font_on = replace && !font.empty();
  // The font codes of a template line are all replaced, those before its first token too:
  // a paragraph text's leading code governs the whole text. Without the replacement the part
  // before the first token is copied as it is.
  std::size_t k = p;
  if (font_on) {
    k = 0;
  } else {
    Encode(l.substr(0, p), /*outside=*/false);
  }
  // A font name left open at the end of a line ends with it, so that the next object's text
  // is never swallowed.
  font_counter_ = 0;
  escaped_backslash_ = false;
  run_.clear();
  params_ = Params::kNone;
  charset_ = font_on ? LineCharset(l, p) : -1;
  while (k < l.size()) {
    if (k >= p && IsTokenAt(l, k)) {
      FlushRun();
      if (units_ != nullptr) {
        MergeUnit(l, k, font_on, font);
        break;
      }
      Fetch(l.substr(k + 2, 6));
      escaped_backslash_ = false;
      k += 10;
      continue;
    }
    Emit(l, k, font_on, font);
    ++k;
  }
  FlushRun();
  out_.WriteLine(bytes_, LineCode());
}

// The group code of the line just read, as the template reader read it, so that the output
// need not read it again.
int Merge::LineCode() const {
  const int code = trans2_.group_code();
  return code == TemplateReader::kUnread ? ReviewOutput::kReadHere : code;
}

// The object and handle of the value lines to come, for the texts' kinds and the reports. Only
// an XLIFF file's reports name the handle.
void Merge::FollowObject(std::u16string_view line) {
  const int code = trans2_.value_code();
  if (code == 0) {
    object_.assign(line);
    handle_.clear();
  } else if (code == 5 && units_ != nullptr) {
    handle_.assign(line);
  }
}

void Merge::WriteCodes(std::u16string_view codes, bool font_on, const std::u16string& font) {
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (IsTokenAt(codes, k)) {
      k += 9;
      escaped_backslash_ = false;
    } else {
      Emit(codes, k, font_on, font);
    }
  }
}

void Merge::WriteText(std::u16string_view text) {
  FlushRun();
  Encode(text, /*outside=*/true);
  escaped_backslash_ = false;
}

// Text written into the drawing. By default each character goes in the drawing's own
// encoding, escaped only where it lacks it. With kEscapeAbove255, text from outside the
// template (pass-through lines, translations, font names) goes through Uni2 as in older CAD
// programs: every character above U+00FF escaped.
void Merge::Encode(std::u16string_view text, bool outside) {
  if (ascii_as_is_) {  // most lines of a drawing are ASCII: narrowed, and looked at, in one go
    const std::size_t at = bytes_.size();
    bytes_.resize(at + text.size());
    char* out = bytes_.data() + at;
    char16_t any = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      any |= text[i];
      out[i] = static_cast<char>(text[i]);
    }
    if (any < 0x80) return;
    bytes_.resize(at);
  }
  if (!escape_) {
    CodificarHeldAppend(text, ver_, ansi_, bytes_);
  } else if (outside) {
    escaped_.clear();
    Uni2Append(text, encoding_, escaped_);
    CodificarAppend(escaped_, ver_, ansi_, bytes_);
  } else {
    CodificarAppend(text, ver_, ansi_, bytes_);
  }
}

void Merge::FlushRun() {
  if (run_.empty()) return;
  Encode(run_, /*outside=*/false);
  run_.clear();
}

// One character of a template line with the font replacement: in a "\f" code the old name up
// to "|", ";" or a backslash gives way to the replacement name. "\\" is a backslash of the
// text, so "\\f" opens no code.
void Merge::Emit(std::u16string_view l, std::size_t k, bool font_on, const std::u16string& font) {
  const char16_t c = l[k];
  if (!font_on) {
    run_.push_back(c);
    return;
  }
  if (params_ != Params::kNone && font_counter_ == 0 && Param(c)) return;
  const bool terminator = c == u'|' || c == u';' || c == u'\\';
  if (font_counter_ == 0) {
    run_.push_back(c);
  } else {
    ++font_counter_;
    if (font_counter_ < 3) {
      run_.push_back(c);
    } else if (font_counter_ == 3) {
      FlushRun();
      Encode(font, /*outside=*/true);
      if (terminator) {  // an empty old name, "\f;": only the name is put in
        font_counter_ = 0;
        run_.push_back(c);
        if (c == u'|' && charset_ >= 0) params_ = Params::kBar;
      }
    } else if (terminator) {
      font_counter_ = 0;
      run_.push_back(c);
      if (c == u'|' && charset_ >= 0) params_ = Params::kBar;
    }
  }
  const bool opens = c == u'\\' && !escaped_backslash_;
  if (opens && k + 1 < l.size() && l[k + 1] == u'f' && font_counter_ == 0) font_counter_ = 1;
  escaped_backslash_ = opens && k + 1 < l.size() && l[k + 1] == u'\\';
}

// The parameters after a replaced font name ("|b1|i0|c0|p34;"): the charset's digits give way
// to those of the translation's script. True when the character is dealt with.
bool Merge::Param(char16_t c) {
  if (params_ == Params::kCharset) {
    if (c >= u'0' && c <= u'9') return true;  // the old charset's digits
    params_ = Params::kIn;
  }
  if (c == u';' || c == u'\\') {
    params_ = Params::kNone;
    return false;
  }
  run_.push_back(c);
  if (params_ == Params::kBar && c == u'c') {
    for (char ch : std::to_string(charset_)) run_.push_back(static_cast<char16_t>(ch));
    params_ = Params::kCharset;
  } else {
    params_ = c == u'|' ? Params::kBar : Params::kIn;
  }
  return true;
}

// The character set of the translations a template line holds, -1 when they have no letter.
int Merge::LineCharset(std::u16string_view l, std::size_t p) {
  std::u16string text;
  for (std::size_t k = p; k < l.size(); ++k) {
    if (!IsTokenAt(l, k)) continue;
    if (const auto id = IdentifierNumber(l.substr(k + 2, 6))) {
      // An XLIFF value is one unit, or a group of them, under its first identifier.
      if (units_ != nullptr) return CharsetOf(units_->TextOf(*id));
      if (const auto t = translations_.Find(*id)) text += *t;
    }
    k += 9;
  }
  return CharsetOf(text);
}

void Merge::Fetch(std::u16string_view id) {
  const std::optional<std::uint32_t> number = IdentifierNumber(id);
  if (const auto text = number ? translations_.Find(*number) : std::nullopt) {
    if (!NeedsGuard(*text)) {
      Encode(*text, /*outside=*/true);
      return;
    }
    guarded_.clear();
    try {
      GuardAppend(*text, kind_, guarded_);
    } catch (const Error& e) {
      throw Error("The translation of ##" + utf8::Encode(id) + "## " + e.cause(), trans1_path_,
                  translations_.TextLine(*number));
    }
    Encode(guarded_, /*outside=*/true);
    return;
  }
  missing_.emplace_back(id);
}

}  // namespace verbadraft
