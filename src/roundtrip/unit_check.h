// How an XLIFF unit stands against the value it is for. The drawing's value is what the trans2
// file holds from the value's first identifier token to the end of its line (its span): its
// formatting codes, with a token where each text stands. The file's own <source> is the
// translator's to keep, and a crafted or damaged file may change it alike with the target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/host.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

// The pieces of a span: its codes cut as an XLIFF unit has them, one piece each, and an empty
// text piece for each token.
std::vector<UnitPiece> SpanPieces(std::u16string_view span);

struct UnitCheck {
  // The codes of the part written (the target, or the source when the target is empty) are not
  // the value's, in any order.
  bool codes_changed = false;
  // The <source> is not the value: other codes, or text where the value has none.
  bool source_differs = false;
  // The value's codes, sorted: a code of the file that is one of them is the drawing's own.
  std::vector<std::u16string> codes;
  bool IsDrawingCode(std::u16string_view code) const;
};

UnitCheck CheckUnit(std::u16string_view span, const TranslationUnit& unit);

// Units for the translator to check, by id and handle: the first kShown in full, the rest
// counted, so that a file where every unit is to check costs no memory per unit.
class UnitList {
 public:
  static constexpr std::size_t kShown = 100;
  void Add(const TranslationUnit& unit);
  void Add(std::uint32_t id, std::u16string_view handle);
  // One StatusLog line, "title, to check: 3 (handle 2F), 7 (handle 31)", when there are any.
  void Log(Host& host, std::string_view title) const;
  bool empty() const { return shown_.empty(); }

 private:
  std::vector<std::pair<std::uint32_t, std::u16string>> shown_;
  std::size_t more_ = 0;
};

}  // namespace verbadraft
