#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/charset.h"
#include "roundtrip/chunking.h"
#include "roundtrip/batch.h"
#include "roundtrip/names.h"
#include "roundtrip/paragraphs.h"
#include "roundtrip/review_output.h"
#include "roundtrip/runs.h"
#include "roundtrip/scanner.h"
#include "roundtrip/source_texts.h"
#include "roundtrip/specials.h"
#include "roundtrip/style_fonts.h"
#include "roundtrip/streams.h"
#include "roundtrip/template_reader.h"
#include "roundtrip/text_changes.h"
#include "roundtrip/translations.h"
#include "roundtrip/unit_check.h"
#include "roundtrip/unit_sources.h"
#include "roundtrip/unit_store.h"
#include "roundtrip/value_guard.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

namespace {

constexpr std::string_view kFailure =
    "The target file is already open by another application. Please close it and try again.";


bool IsAscii(std::u16string_view text) {
  char16_t any = 0;
  for (char16_t c : text) any |= c;
  return any < 0x80;
}

void RequireFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(PathOf(path), ec)) throw Error("The file does not exist", path);
}

bool IsToken(std::u16string_view l, std::size_t k) {
  return l[k] == u'#' && k + 10 <= l.size() && l[k + 1] == u'#' && l[k + 8] == u'#' &&
         l[k + 9] == u'#' && l[k + 2] >= u'0' && l[k + 2] <= u'9';
}

// A font name the user typed, as the rebuild writes it into the drawing.
std::u16string GuardedFontName(const std::string& typed, const char* what) {
  try {
    return Guarded(utf8::Decode(typed), ValueKind::kOneLine);
  } catch (const Error& e) {
    throw Error(std::string("The ") + what + " name " + e.cause());
  }
}

// The merge pass: the trans2 file line by line into the intermediate file, each identifier
// token replaced by its translation, looked up by its number.
class Merge {
 public:
  Merge(Host& host, Translations& translations, TemplateReader& trans2, ReviewOutput& out,
        const DrawingHeader& header, const std::optional<StyleFont>& style_font, RunResult& result)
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

  // Takes the translations from an XLIFF file's units instead of the trans1 text file.
  // The source texts of the values whose units the file lacks come from sources.
  void TakeUnits(UnitStore& units, UnitSourceTexts& sources) {
    units_ = &units;
    sources_ = &sources;
  }
  // The translation file, named where one of its texts is refused.
  void TakeTextFile(const std::string& path) { trans1_path_ = path; }
  // Tells the batch how far the merge is through the trans2 file of `size` bytes.
  void TakeProgress(Batch& batch, std::uint64_t size) {
    batch_ = &batch;
    size_ = size == 0 ? 1.0 : static_cast<double>(size);
  }

  void Run() {
    std::u16string_view line;
    while (trans2_.Next(line)) {
      kinds_.Line(line);
      if (batch_ != nullptr && (trans2_.line_number() & 0xFFF) == 0)
        batch_->Progress(0.9 * static_cast<double>(trans2_.bytes_read()) / size_);
      try {
        if (units_ != nullptr) FollowObject(line);
        if (style_font_) {
          TrackStyleTable(line);
          if (!replacement_.empty() || clear_line_) {
            bytes_.clear();
            Encode(replacement_, /*outside=*/true);
            out_.WriteLine(bytes_);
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

  // The units the merge took and those to check; the values whose units the file lacks.
  const UnitTally& tally() const { return tally_; }
  int missing_units() const { return missing_units_; }
  // The identifiers of the tokens that found no translation, in trans2 order, as their six
  // characters.
  const std::vector<std::u16string>& missing() const { return missing_; }

 private:
  void MergeLine(std::u16string_view l) {
    line_ = l;
    bytes_.clear();
    const std::size_t p = l.find(u"##");
    if (p == std::u16string_view::npos) {
      if (l != u" ") Encode(l, /*outside=*/true);
      out_.WriteLine(bytes_);
      return;
    }
    for (std::size_t t = p; t < l.size(); t = l.find(u"##", t + 1)) {
      if (t == std::u16string_view::npos) break;
      if (IsToken(l, t)) {
        if (const auto id = IdentifierNumber(l.substr(t + 2, 6))) out_.Translated(*id);
        break;
      }
    }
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
    charset_ = font_on && units_ == nullptr ? LineCharset(l, p) : -1;
    while (k < l.size()) {
      if (k >= p && IsToken(l, k)) {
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
    out_.WriteLine(bytes_);
  }

  // The object and handle of the value lines to come, for the texts' kinds and the reports.
  void FollowObject(std::u16string_view line) {
    const int code = trans2_.value_code();
    if (code == 0) {
      object_.assign(line);
      handle_.clear();
    } else if (code == 5) {
      handle_.assign(line);
    }
  }

  // The span of a template line from its first token to its end holds its units: one for each
  // paragraph with text, or one for the whole value, put back between the same paragraph
  // breaks. Codes are written as the template's are, text as a trans1 text line is.
  void MergeUnit(std::u16string_view l, std::size_t q, bool font_on, const std::u16string& font) {
    std::uint32_t id = 0;
    for (std::size_t i = q + 2; i < q + 8; ++i) id = id * 10 + (l[i] - u'0');
    const TextKind kind = TextKindOf(object_);
    bool first = true;
    for (const TemplateParagraph& p : Paragraphs(l.substr(q))) {
      if (!first) WriteCodes(u"\\P", font_on, font);
      first = false;
      if (!p.text) {
        WriteCodes(p.span, font_on, font);
      } else if (units_->Find(id, p.number, found_)) {
        WriteUnit(kind, p.span, id, p.number, font_on, font);
      } else {
        MissingUnit(id, p, font_on, font);
      }
    }
  }

  void WriteCodes(std::u16string_view codes, bool font_on, const std::u16string& font) {
    for (std::size_t k = 0; k < codes.size(); ++k) {
      if (IsTokenAt(codes, k)) {
        k += 9;
        escaped_backslash_ = false;
      } else {
        Emit(codes, k, font_on, font);
      }
    }
  }

  void WriteText(std::u16string_view text) {
    FlushRun();
    Encode(text, /*outside=*/true);
    escaped_backslash_ = false;
  }

  // What the file says goes through the guard, unless it is one of the value's own codes: those
  // are the drawing's bytes.
  std::u16string_view Guard(std::u16string_view text, bool code, std::uint32_t id, int number) {
    if (!NeedsGuard(text)) return text;
    if (code && tally_.DrawingCodes(text)) return text;
    guarded_.clear();
    try {
      GuardAppend(text, kinds_.kind(), guarded_);
    } catch (const Error& e) {
      throw Error("The text of unit " + UnitStore::UnitId(id, number) + " " + e.cause(),
                  trans1_path_, found_.line);
    }
    return guarded_;
  }

  void WriteUnit(TextKind kind, std::u16string_view span, std::uint32_t id, int number,
                 bool font_on, const std::u16string& font) {
    tally_.Take(found_, span, kind, UnitStore::UnitId(id, number), handle_);
    for (const UnitStore::Piece& piece : found_.pieces) {
      if (piece.code) {
        WriteCodes(Guard(piece.text, true, id, number), font_on, font);
        continue;
      }
      written_.clear();
      WriteSpecials(piece.text, kind, written_);
      for (const TextPiece& w : written_) {
        if (w.code) {
          WriteCodes(w.text, font_on, font);
        } else {
          WriteText(Guard(w.text, false, id, number));
        }
      }
    }
  }

  // A paragraph or value whose unit the file lacks keeps its codes and its source text, where
  // the drawing beside the file gives it, and is reported.
  void MissingUnit(std::uint32_t id, const TemplateParagraph& p, bool font_on,
                   const std::u16string& font) {
    ++result_.identifier_errors;
    ++missing_units_;
    const std::string unit = UnitStore::UnitId(id, p.number);
    const bool kept = sources_ != nullptr && sources_->Holds(trans2_.line_number(), line_);
    for (std::size_t k = 0; k < p.span.size(); ++k) {
      if (!IsTokenAt(p.span, k)) {
        Emit(p.span, k, font_on, font);
        continue;
      }
      if (kept) {
        const std::u16string_view six = p.span.substr(k + 2, 6);
        if (auto text = sources_->Find(*IdentifierNumber(six))) WriteText(*text);
      }
      k += 9;
      escaped_backslash_ = false;
    }
    host_.AppendNote("The XLIFF file has no unit " + unit +
                    (handle_.empty() ? std::string() : " (handle " + utf8::Encode(handle_) + ")") +
                    (kept ? ": the drawing keeps its source text.\r\n"
                          : ": its text is left out (the drawing it was extracted from is not "
                            "beside the file as it was).\r\n"));
  }

  // Text written into the drawing. By default each character goes in the drawing's own
  // encoding, escaped only where it lacks it. With kEscapeAbove255, text from outside the
  // template (pass-through lines, translations, font names) goes through Uni2 as in older CAD
  // programs: every character above U+00FF escaped.
  void Encode(std::u16string_view text, bool outside) {
    if (ascii_as_is_ && IsAscii(text)) {  // most lines of a drawing
      const std::size_t at = bytes_.size();
      bytes_.resize(at + text.size());
      for (std::size_t i = 0; i < text.size(); ++i) bytes_[at + i] = static_cast<char>(text[i]);
      return;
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

  void FlushRun() {
    if (run_.empty()) return;
    Encode(run_, /*outside=*/false);
    run_.clear();
  }

  // One character of a template line with the font replacement: in a "\f" code the old name up
  // to "|", ";" or a backslash gives way to the replacement name. "\\" is a backslash of the
  // text, so "\\f" opens no code.
  void Emit(std::u16string_view l, std::size_t k, bool font_on, const std::u16string& font) {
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
  bool Param(char16_t c) {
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
  int LineCharset(std::u16string_view l, std::size_t p) {
    std::u16string text;
    for (std::size_t k = p; k < l.size(); ++k) {
      if (!IsToken(l, k)) continue;
      if (const auto id = IdentifierNumber(l.substr(k + 2, 6)))
        if (const auto t = translations_.Find(*id)) text += *t;
      k += 9;
    }
    return CharsetOf(text);
  }

  // Follows the STYLE table of the trans2 file and sets replacement_ to the line that stands
  // for this one in the entry of a translated text's style: the font file (code 3), the big
  // font (code 4) and the TrueType family name (the first 1000 string of the ACAD extended
  // data). A .shx name is a big font: it goes to code 4 and keeps an SHX primary font (txt.shx
  // in place of a TrueType one, whose family name is emptied). Any other name is the font file
  // itself: it goes to code 3, its file name without extension becomes the family name, and the
  // big font, which a TrueType font does not use, is emptied.
  void TrackStyleTable(std::u16string_view line) {
    const bool code_position = code_position_;
    code_position_ = !code_position_;
    if (code_position) {
      std::string ascii;
      for (char16_t c : line) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      code_ = GroupCode(ascii);
      return;
    }
    if (code_ == 0) {
      in_style_ = line == u"STYLE";
      style_hit_ = acad_data_ = family_done_ = shx_primary_set_ = false;
      return;
    }
    if (!in_style_) return;
    const StyleFont& f = *style_font_;
    if (code_ == 2) {
      style_hit_ = f.styles.count(FoldName(line)) > 0;
    } else if (!style_hit_) {
      return;
    } else if (code_ == 3) {
      if (!f.big_font()) {
        replacement_ = f.name;
      } else if (!(EndsWithShx(line) || (!line.empty() && line.find(u'.') == line.npos))) {
        replacement_ = u"txt.shx";
        shx_primary_set_ = true;
      }
    } else if (code_ == 4) {
      if (f.big_font()) {
        replacement_ = f.name;
      } else {
        clear_line_ = !line.empty();
      }
    } else if (code_ == 1001) {
      acad_data_ = line == u"ACAD";
    } else if (code_ == 1000 && acad_data_ && !family_done_) {
      family_done_ = true;
      if (!f.big_font()) {
        replacement_ = f.family;
        clear_line_ = replacement_.empty();
      } else if (shx_primary_set_) {
        clear_line_ = !line.empty();
      }
    }
  }

  void Fetch(std::u16string_view id) {
    const std::optional<std::uint32_t> number = IdentifierNumber(id);
    if (const auto text = number ? translations_.Find(*number) : std::nullopt) {
      if (!NeedsGuard(*text)) {
        Encode(*text, /*outside=*/true);
        return;
      }
      guarded_.clear();
      try {
        GuardAppend(*text, kinds_.kind(), guarded_);
      } catch (const Error& e) {
        throw Error("The translation of ##" + utf8::Encode(id) + "## " + e.cause(), trans1_path_,
                    translations_.TextLine(*number));
      }
      Encode(guarded_, /*outside=*/true);
      return;
    }
    missing_.emplace_back(id);
  }

  Host& host_;
  Translations& translations_;
  TemplateReader& trans2_;
  ReviewOutput& out_;
  const int ver_;
  const CodePage& ansi_;
  const CodePage& encoding_;
  const bool escape_;
  const std::optional<StyleFont>& style_font_;
  RunResult& result_;
  bool ascii_as_is_ = false;
  int font_counter_ = 0;
  // Where Emit stands in the parameters of a replaced "\f" code, and the charset they get.
  enum class Params { kNone, kIn, kBar, kCharset } params_ = Params::kNone;
  int charset_ = -1;
  bool escaped_backslash_ = false;
  // The STYLE table walk of the style font replacement.
  bool code_position_ = true, in_style_ = false, style_hit_ = false, acad_data_ = false;
  bool family_done_ = false, shx_primary_set_ = false, clear_line_ = false;
  int code_ = -1;
  std::u16string replacement_;
  UnitStore* units_ = nullptr;
  UnitSourceTexts* sources_ = nullptr;
  std::u16string_view line_;  // the template line being merged
  UnitStore::Found found_;
  std::vector<TextPiece> written_;
  std::u16string object_, handle_;
  UnitTally tally_;
  int missing_units_ = 0;
  std::vector<std::u16string> missing_;
  std::string trans1_path_;
  ValueKindTracker kinds_;
  Batch* batch_ = nullptr;
  double size_ = 1;
  std::u16string run_, escaped_, guarded_;
  std::string bytes_;
};


// Whether the path ends in this lower-case ending, in any letter case.
bool EndsWithAnyCase(const std::string& path, std::string_view end) {
  if (path.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = path[path.size() - end.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != end[i]) return false;
  }
  return true;
}

bool EndsWithXlf(const std::string& path) { return EndsWithAnyCase(path, ".xlf"); }

DrawingHeader ScanTrans2Header(const std::string& trans2_path) {
  RefuseTemplateWithoutMark(trans2_path);
  Utf16LineReader trans2(trans2_path);
  return ScanHeader(trans2);
}

// A name without the pair's ending cuts into the names of other files: "floor.txt" would
// rebuild "floo.dxf" from "floo2.txt", over whatever drawing has that name.
void RefuseNameWithoutPartner(const std::string& trans1_path) {
  if (!EndsWithAnyCase(trans1_path, "-trans1.txt") && !EndsWithAnyCase(trans1_path, "-trans1.xlf"))
    throw Error(
        "The file is no translation file: its name does not end in \"-trans1.txt\" or "
        "\"-trans1.xlf\", so it has no trans2 file",
        trans1_path);
}

// What the translation file held that did not fit its pairs of lines, one StatusLog line each;
// a file of another kind altogether is told in its first lines and a count, not line by line.
void ReportNotes(Host& host, const std::string& trans1_path, const Translations& translations,
                 RunResult& result) {
  const std::string name = trans1_path.substr(trans1_path.rfind(kSeparator) + 1);
  const Translations::Notes notes = translations.NotesAfterMerge();
  for (const auto& note : notes.shown)
    host.AppendNote(Shown(name) + ", line " + std::to_string(note.line) + ": " + note.text +
                    "\r\n");
  if (notes.more > 0)
    host.AppendNote(Shown(name) + ": " + std::to_string(notes.more) + " more lines like these\r\n");
  result.lines_left_out += static_cast<int>(notes.lost);
}

// The drawing a pair was extracted from, NAME.dxf beside NAME-trans1.txt, or empty.
std::string SourceDrawing(const std::string& trans1_path) {
  const std::string base = DropLastChars(trans1_path, 11);
  for (const char* ext : {".dxf", ".DXF", ".Dxf"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(PathOf(base + ext), ec)) return base + ext;
  }
  return {};
}

std::unique_ptr<ObjectReview> StartReview(Host& host, const std::string& trans1_path,
                                          const std::string& dxf, const DrawingHeader& header) {
  const ReviewFormat* format = host.Review();
  if (format == nullptr) return nullptr;
  ReviewSetup setup{trans1_path, dxf, SourceDrawing(trans1_path), header,
                    host.Option(Flag::kReplaceStyleFont) && !host.StyleFontName().empty()};
  return format->Start(setup, host);
}

// Each translation the merge did not find is reported with its identifier and its object's
// handle; the text pair's keep their source text, read again from the drawing. Returns how many.
int ReportMissing(Host& host, const std::vector<std::u16string>& missing,
                  const SourceTexts& sources, bool restored) {
  for (const std::u16string& six : missing) {
    const std::optional<std::uint32_t> id = IdentifierNumber(six);
    std::string line = "##" + utf8::Encode(six) + "##";
    if (id) {
      if (auto h = sources.handles.find(*id); h != sources.handles.end())
        line += " (handle " + utf8::Encode(h->second) + ")";
    }
    if (!id) {
      line += ": a corrupted identifier in the trans2 file; the text was left out";
    } else if (restored && sources.texts.count(*id) > 0) {
      line += ": no translation; the source text was kept";
    } else if (!sources.unavailable.empty()) {
      line += ": no translation, and no source text (" + sources.unavailable +
              "); the text was left out";
    } else {
      line += ": no translation; the text was left out";
    }
    host.AppendNote("Missing translation " + line + "\r\n");
  }
  return static_cast<int>(missing.size());
}

// The intermediate file is a temporary file beside the rebuilt drawing, gone when the
// drawing is written (or the run fails); a user's own file of any name is never touched.
// Returns the problems the drawing was made with.
int ReconstructOne(Host& host, Batch& batch, const std::string& trans1_path,
                   const std::string& trans2_path, const DrawingHeader& header,
                   Translations& translations, const std::string& dxf, RunResult& result) {
  if (host.Option(Flag::kReplaceFont)) GuardedFontName(host.FontName(), "font");
  const XliffFormat* xliff = nullptr;
  if (EndsWithXlf(trans1_path)) {
    xliff = host.Xliff();
    if (xliff == nullptr) throw Error("This program cannot read XLIFF files", trans1_path);
  }
  std::error_code size_error;
  const std::uint64_t trans2_size = std::filesystem::file_size(PathOf(trans2_path), size_error);
  std::unique_ptr<ObjectReview> review;
  // The STYLE table stands before the texts that use it: the styles to change are gathered
  // first, in a pass of their own over the trans2 file.
  std::optional<StyleFont> style_font;
  if (host.Option(Flag::kReplaceStyleFont)) {
    const std::u16string typed = GuardedFontName(host.StyleFontName(), "style font");
    // A translation that changes no text of the drawing beside it changes no style either.
    const std::string source = xliff ? std::string() : SourceDrawing(trans1_path);
    if (!typed.empty() && !source.empty() &&
        !AnyTextChanged(host, source, header, translations)) {
      host.AppendLog("No text changed: the text styles keep their fonts\r\n");
    } else if (!typed.empty()) {
      Utf16LineReader trans2(trans2_path);
      std::set<std::u16string> missing;
      style_font = StyleFont{FontFileName(typed), FamilyOf(host, typed, translations.texts()),
                             TranslatedStyles(trans2, missing)};
      for (const std::u16string& name : missing)
        host.AppendLog("Style " + Shown(utf8::Encode(name)) +
                       " is not in the drawing's STYLE table: its texts are drawn in Standard, "
                       "which gets the font\r\n");
    }
  }
  std::optional<FileWriter> intermediate;
  std::vector<std::u16string> missing;
  // An XLIFF file's units are read once, by id: the merge finds each wherever it stands.
  std::optional<UnitStore> units;
  if (xliff) units.emplace(*xliff->Read(trans1_path));
  UnitSourceTexts unit_sources(host, DropLastChars(trans1_path, 11) + ".dxf");
  int missing_units = 0;
  auto merge_pass = [&](bool log) {
    intermediate.reset();
    intermediate.emplace(dxf, FileWriter::Temporary{});
    TemplateReader trans2(trans2_path);
    // A second pass starts its review afresh: the first one's findings are not the drawing's.
    review = StartReview(host, trans1_path, dxf, header);
    ReviewOutput output(*intermediate, review.get(), review ? SourceDrawing(trans1_path) : "");
    Merge merge(host, translations, trans2, output, header, style_font, result);
    if (units) merge.TakeUnits(*units, unit_sources);
    merge.TakeTextFile(trans1_path);
    merge.TakeProgress(batch, size_error ? 0 : trans2_size);
    merge.Run();
    output.Finish();
    missing = merge.missing();
    missing_units = merge.missing_units();
    if (units && log)
      merge.tally().Log(host, *units, trans1_path.substr(trans1_path.rfind(kSeparator) + 1),
                        result.lines_left_out);
  };
  const int left_out_before = result.lines_left_out;
  merge_pass(true);
  int problems = missing_units;
  if (!missing.empty()) {
    std::set<std::uint32_t> ids;
    for (const std::u16string& six : missing)
      if (auto id = IdentifierNumber(six)) ids.insert(*id);
    const SourceTexts sources = FindSourceTexts(host, trans1_path, trans2_path, ids);
    // The text pair's store takes the source texts as the translations it lacks, and the merge
    // is made again: only a rebuild with missing translations pays for it.
    const bool restored = !xliff && !sources.texts.empty();
    if (restored) {
      for (const auto& [id, text] : sources.texts) translations.Add(id, text, 0);
      const std::vector<std::u16string> first = missing;
      merge_pass(false);
      missing = first;
    }
    problems += ReportMissing(host, missing, sources, restored);
    result.identifier_errors += static_cast<int>(missing.size());
  }
  intermediate->Close();
  ReportNotes(host, trans1_path, translations, result);
  problems += result.lines_left_out - left_out_before;
  FileWriter out(dxf, FileWriter::Temporary{});
  {
    ByteLineReader in(intermediate->path());
    ChunkValues(in, out, header);
  }
  batch.Progress(1.0);
  out.ReplaceTarget();
  if (review) review->Finish();
  return problems;
}

}  // namespace

RunResult ReconstructDxf(Host& host, const FileSelection& selection) {
  RunResult result;
  host.HideCloseButton();
  host.StartLog("Joining DXF From Files:\r\n");
  Batch batch(host, result, {"translation file", "translation files", "rebuilt"}, kFailure,
              selection.names);
  for (const std::string& name : selection.names) {
    result.selected = true;
    const std::string trans1 = JoinPath(selection.folder, name);
    host.AppendLog(Shown(trans1) + "\r\n");
    try {
      batch.Begin(Shown(trans1));
      RefuseNameWithoutPartner(trans1);
      const std::string base = DropLastChars(trans1, 5);
      const std::string trans2 = base + "2.txt";
      const std::string dxf = base + ".dxf";
      host.AppendLog(Shown(trans2) + "\r\n");
      host.AppendLog("Target file:\r\n");
      host.AppendLog(Shown(dxf) +
                     " - Use this with AutoCAD or Compatible Software to finalize editing\r\n");
      host.ShowStatus();
      // Before the question and before any file is created: a pair that cannot be read
      // leaves nothing to replace.
      RequireFile(trans1);
      RequireFile(trans2);
      const DrawingHeader header = ScanTrans2Header(trans2);
      // An XLIFF file's units are read as the merge reaches their values.
      Translations translations =
          EndsWithXlf(trans1) ? Translations() : LoadTextTranslations(trans1);
      if (TargetExists(dxf)) {
        bool yes =
            batch.Overwrite("WARNING: Target file already exist!\r\nDo you want to override it?",
                            "Warning - File Exists");
        if (!yes) {
          host.AppendLog("Action canceled - File was not overwritten.\r\n\r\n");
          batch.Skipped();
          continue;
        }
      }
      batch.Progress(0);  // a Cancel pressed while the question was up
      const int problems =
          ReconstructOne(host, batch, trans1, trans2, header, translations, dxf, result);
      if (problems == 0) {
        host.AppendLog("DXF File successfully created!\r\n\r\n");
      } else {
        host.AppendNote("DXF File created with " + std::to_string(problems) +
                        (problems == 1 ? " problem.\r\n\r\n" : " problems.\r\n\r\n"));
      }
      host.RepaintStatus();
      batch.Done(problems, Shown(dxf));
    } catch (const RunCancelled&) {
      batch.Cancelled();
      break;
    } catch (const std::exception& e) {
      batch.Failed(e);
    }
  }
  batch.Finish();
  host.ShowCloseButton();
  if (!result.selected) {
    host.HideStatus();
    host.MessageBox("Please select at least one file from the right-hand file list.", "",
                    Icon::kNone);
  }
  return result;
}

}  // namespace verbadraft
