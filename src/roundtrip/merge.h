// The merge pass of the re-construction: the trans2 file, line by line, into the rebuilt
// drawing, each identifier token replaced by its translation from the text pair or by its XLIFF
// units, with the font and style font replacements on the way. Its members are defined by
// responsibility: merge.cpp (the line walk, the text pair's lookup, the encoding of what is
// written and the font codes), merge_units.cpp (the writing of XLIFF units and their copies),
// merge_style_table.cpp (the STYLE table walk of the style font replacement).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/codepage.h"
#include "roundtrip/batch.h"
#include "roundtrip/copy_units.h"
#include "roundtrip/host.h"
#include "roundtrip/paragraphs.h"
#include "roundtrip/review_output.h"
#include "roundtrip/runs.h"
#include "roundtrip/scanner.h"
#include "roundtrip/specials.h"
#include "roundtrip/style_fonts.h"
#include "roundtrip/template_reader.h"
#include "roundtrip/translations.h"
#include "roundtrip/unit_check.h"
#include "roundtrip/unit_sources.h"
#include "roundtrip/unit_store.h"
#include "roundtrip/value_guard.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

// The merge pass: the trans2 file line by line into the rebuilt drawing, each identifier
// token replaced by its translation, looked up by its number.
class Merge {
 public:
  Merge(Host& host, Translations& translations, TemplateReader& trans2, ReviewOutput& out,
        const DrawingHeader& header, const std::optional<StyleFont>& style_font, RunResult& result);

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

  void Run();

  // The units the merge took and those to check; the values whose units the file lacks.
  const UnitTally& tally() const { return tally_; }
  int missing_units() const { return missing_units_; }
  // The identifiers of the tokens that found no translation, in trans2 order, as their six
  // characters.
  const std::vector<std::u16string>& missing() const { return missing_; }

 private:
  void MergeLine(std::u16string_view l);
  // The object and handle of the value lines to come, for the texts' kinds and the reports.
  void FollowObject(std::u16string_view line);
  // The span of a template line from its first token to its end holds its units: one for each
  // paragraph with text, or one for the whole value, put back between the same paragraph
  // breaks. Codes are written as the template's are, text as a trans1 text line is.
  void MergeUnit(std::u16string_view l, std::size_t q, bool font_on, const std::u16string& font);
  // A structural copy takes its original's unit, each of the original's codes given way to the
  // copy's own in the same place; it is no unit of its own to count or check.
  void WriteCopy(TextKind kind, std::u16string_view original, std::u16string_view span,
                 std::uint32_t id, int number, bool font_on, const std::u16string& font);
  void WriteCodes(std::u16string_view codes, bool font_on, const std::u16string& font);
  void WriteText(std::u16string_view text);
  // What the file says goes through the guard, unless it is one of the value's own codes: those
  // are the drawing's bytes.
  std::u16string_view Guard(std::u16string_view text, bool code, std::uint32_t id, int number);
  void WriteUnit(TextKind kind, std::u16string_view span, std::uint32_t id, int number,
                 bool font_on, const std::u16string& font);
  // A unit's text piece: its specials back as their codes, the rest through the guard.
  void WriteUnitText(std::u16string_view text, TextKind kind, std::uint32_t id, int number,
                     bool font_on, const std::u16string& font, Spellings* spellings = nullptr);
  // A paragraph or value whose unit the file lacks keeps its codes and its source text, where
  // the drawing beside the file gives it, and is reported.
  void MissingUnit(std::uint32_t id, const TemplateParagraph& p, bool font_on,
                   const std::u16string& font, bool told = false);
  // Text written into the drawing. By default each character goes in the drawing's own
  // encoding, escaped only where it lacks it. With kEscapeAbove255, text from outside the
  // template (pass-through lines, translations, font names) goes through Uni2 as in older CAD
  // programs: every character above U+00FF escaped.
  void Encode(std::u16string_view text, bool outside);
  void FlushRun();
  int LineCode() const;
  // One character of a template line with the font replacement: in a "\f" code the old name up
  // to "|", ";" or a backslash gives way to the replacement name. "\\" is a backslash of the
  // text, so "\\f" opens no code.
  void Emit(std::u16string_view l, std::size_t k, bool font_on, const std::u16string& font);
  // The parameters after a replaced font name ("|b1|i0|c0|p34;"): the charset's digits give way
  // to those of the translation's script. True when the character is dealt with.
  bool Param(char16_t c);
  // The character set of the translations a template line holds, -1 when they have no letter.
  int LineCharset(std::u16string_view l, std::size_t p);
  // Follows the STYLE table of the trans2 file and sets replacement_ to the line that stands
  // for this one in the entry of a translated text's style: the font file (code 3), the big
  // font (code 4) and the TrueType family name (the first 1000 string of the ACAD extended
  // data). A .shx name is a big font: it goes to code 4 and keeps an SHX primary font (txt.shx
  // in place of a TrueType one, whose family name is emptied). Any other name is the font file
  // itself: it goes to code 3, its file name without extension becomes the family name, and the
  // big font, which a TrueType font does not use, is emptied.
  void TrackStyleTable(std::u16string_view line);
  void Fetch(std::u16string_view id);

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
  bool acad_seen_ = false;   // the entry has AutoCAD's extended data
  bool add_family_ = false;  // the entry ends here and gets the family in AutoCAD's data
  int code_ = -1;
  std::u16string replacement_;
  UnitStore* units_ = nullptr;
  UnitSourceTexts* sources_ = nullptr;
  std::u16string_view line_;  // the template line being merged
  UnitStore::Found found_;
  std::vector<TextPiece> written_;
  std::u16string object_, handle_;
  UnitTally tally_;
  CopyUnits copy_units_;
  std::vector<UnitPiece> copy_pieces_;
  int missing_units_ = 0;
  std::vector<std::u16string> missing_;
  std::string trans1_path_;
  ValueKind kind_ = ValueKind::kOneLine;  // of the template line being merged
  Batch* batch_ = nullptr;
  double size_ = 1;
  std::u16string run_, escaped_, guarded_;
  std::string bytes_;
};

}  // namespace verbadraft
