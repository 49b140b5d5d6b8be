// How an XLIFF unit stands against the value it is for. The drawing's value is what the trans2
// file holds from the value's first identifier token to the end of its line (its span), or the
// paragraph of it the unit is for: its formatting codes, with a token where each text stands.
// The file's own <source> is the translator's to keep, and a crafted or damaged file may change
// it alike with the target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/host.h"
#include "roundtrip/specials.h"
#include "roundtrip/unit_store.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

// The pieces of a span: its codes cut as an XLIFF unit has them, one piece each, and an empty
// text piece for each token.
std::vector<UnitPiece> SpanPieces(std::u16string_view span);

// A fingerprint of the order of a part's codes and texts: each code (a run cut as SpanPieces
// cuts it) in turn, and one mark for each run of text. The codes the file shows as characters
// (underline and overline toggles, caret codes) stand in the text of a value, so they count as
// text. A unit's <source> and the span of the value it is for have the same fingerprint unless
// the source was changed.
std::uint64_t SourceShape(const std::vector<UnitPiece>& source);
// A code of the span that the unit shows as a character (the non-breaking space "\~" of a
// paragraph text) counts as text there.
std::uint64_t SpanShape(std::u16string_view span, TextKind kind);

// Whether a code of a unit is one the file shows as a character, or a paragraph break inside a
// sentence, which the translator may move or drop: it stands in the value's text, not among the
// drawing's codes (a value's breaks between sentences stand between its units).
bool IsTextCode(std::u16string_view code);

// Units for the translator to check, by id and handle: the first kShown in full, the rest
// counted, so that a file where every unit is to check costs no memory per unit.
class UnitList {
 public:
  static constexpr std::size_t kShown = 100;
  // The unit "12" or "12.3" of the object with the handle.
  void Add(std::string unit, std::u16string_view handle);
  // One StatusLog line, "title, to check: 3 (handle 2F), 7.2 (handle 31)", when there are any.
  void Log(Host& host, std::string_view title) const;
  bool empty() const { return shown_.empty(); }

 private:
  std::vector<std::pair<std::string, std::u16string>> shown_;
  std::size_t more_ = 0;
};

// What the rebuild learns of the units it writes: how many it took, how many were left
// untranslated (no target or an empty one) or kept their source, among the units with a letter
// to translate, and the units for the translator to check.
class UnitTally {
 public:
  // Counts the unit found for a paragraph or value whose span is `span`, and lists it where its
  // codes or its source differ from the drawing's.
  void Take(const UnitStore::Found& found, std::u16string_view span, TextKind kind,
            const std::string& unit, std::u16string_view handle);
  // Whether every code of `codes` is one of the last span's own: those are the drawing's bytes.
  bool DrawingCodes(std::u16string_view codes) const;
  // The counts and the lists in the StatusLog; then each unit of `units` that went into no
  // value, told with its line in the file named `file` and counted in `left_out`.
  void Log(Host& host, const UnitStore& units, const std::string& file, int& left_out) const;

 private:
  int units_ = 0, untranslated_ = 0, identical_ = 0;
  UnitList codes_changed_, source_differs_, foreign_;
  std::vector<std::u16string> drawing_codes_, file_codes_;
};

}  // namespace verbadraft
