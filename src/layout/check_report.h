// The check report of a rebuild, NAME-trans-check.csv beside NAME-trans.dxf: one row for each
// thing a translator must still look at before delivering the drawing. UTF-8 with a byte-order
// mark, so that spreadsheet programs read it as such, and a header line even when it has no row.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/streams.h"

namespace verbadraft::layout {

enum class Problem {
  kNarrowed,       // fitting narrowed the translation (detail: from and to)
  kTooWide,        // still wider than its source at the minimum width (detail: how much)
  kMissingGlyphs,  // characters the text's font lacks (detail: them and the font)
  kUntranslated,   // the translation is its source, which has letters
  kNumbers,        // the numbers of source and translation differ
  kCodes,          // the formatting codes of source and translation differ (detail: which)
  kSpacing,        // non-breaking spaces of the source typed as spaces (detail: how many)
  kField,          // a text field's child field whose value the translation lacks (detail: it)
  kSourceChanged,  // an XLIFF unit's source is no longer the drawing's text (source: the
                   // file's, translation: the drawing's)
};
inline constexpr std::size_t kProblems = 9;
// The name of a problem in the report: "narrowed", "too-wide"...
std::string_view ProblemName(Problem problem);

// Whether the two values hold the same numbers in their text (runs of digits, in any order: a
// translation may move them, and "1.5" and "1,5" are the same number written for two
// languages); the numbers inside formatting codes ("\C1;", "\H2.5;") are not text. A
// single-line value (one_line: a text or an attribute) has no formatting codes but its "%%"
// codes: its backslashes and braces are characters of its text.
bool SameNumbers(std::u16string_view source, std::u16string_view translation, bool one_line);
// Whether the two values hold the same formatting codes (paragraph codes, "%%" codes, braces),
// in any order; the font names of "\f" and "\F" codes are not compared, as a rebuild may
// replace them. A single-line value's codes are its "%%" codes alone; a paragraph break inside
// a sentence is the translator's to move or drop.
bool SameCodes(std::u16string_view source, std::u16string_view translation, bool one_line);
// Whether a text holds a letter of any script.
bool HasLetters(std::u16string_view text);

// One difference between the formatting codes of a source and its translation, said so that a
// translator can act on it: "`\~` 2 in the source, 0 in the translation", "`\C1;` missing",
// "`%%d` written as °"; a non-breaking space of the source typed as a space is a kSpacing
// difference. source and translation quote the text around it (Excerpt).
struct CodeDifference {
  Problem problem = Problem::kCodes;
  std::string detail;  // UTF-8
  std::u16string source, translation;
};
// The differences in the order they come in the source; none when the codes are the same. A
// single-line value's codes (one_line) are its "%%" codes alone; a paragraph text's breaks
// inside sentences are the translator's to move or drop.
std::vector<CodeDifference> CodeDifferences(std::u16string_view source,
                                            std::u16string_view translation, bool one_line);

// At most 80 characters of a text around `length` characters at `at`, an ellipsis ("…") for each
// end cut off; the whole text when it is no longer.
std::u16string Excerpt(std::u16string_view text, std::size_t at, std::size_t length);

// A paragraph ("\P") of a paragraph text's translation left as its source was, with letters,
// where other paragraphs of the text were translated: the 1-based paragraph of how many.
struct UntranslatedParagraph {
  std::size_t paragraph = 0, of = 0;
  std::u16string text;
};
// None when the whole text is its source, or its paragraphs do not answer to the source's one
// for one.
std::vector<UntranslatedParagraph> UntranslatedParagraphs(std::u16string_view source,
                                                          std::u16string_view translation);

struct Finding {
  std::uint32_t unit = 0;  // the first identifier of the value
  std::u16string handle, object, layer;
  Problem problem = Problem::kNarrowed;
  std::string detail;  // UTF-8
  std::u16string source, translation;
};

class CheckReport {
 public:
  // Starts the report as a temporary file beside the path it will have.
  explicit CheckReport(const std::string& path);
  void Add(const Finding& finding);
  // Puts the complete report in place of any earlier one.
  void Complete();
  const std::array<int, kProblems>& counts() const { return counts_; }
  const std::string& path() const { return out_.target(); }

 private:
  FileWriter out_;
  std::array<int, kProblems> counts_{};
  std::string row_;
};

}  // namespace verbadraft::layout
