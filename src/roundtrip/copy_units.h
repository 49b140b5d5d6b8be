// The XLIFF rebuild's side of structural copies. A table's cell text and a dimension's override
// are one unit, whose value stands first in the drawing (in the owner's drawn block, or the
// table itself); the copies after it hold the same identifiers and have no unit of their own.
// The merge keeps the spans of those values, and writes their units again into every copy, the
// original's codes given way to the copy's own in the same places (the dimension shows "<>"
// where its drawn copy shows the measurement); a copy counts as no unit of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "roundtrip/xliff_format.h"

namespace verbadraft {

// The part a copy writes: the unit's pieces with each of the original span's codes replaced
// by the copy span's code in the same place. Codes the original does not hold stay as they are.
std::vector<UnitPiece> CopyPieces(const std::vector<UnitPiece>& pieces,
                                  std::u16string_view original_span, std::u16string_view copy_span);

class CopyUnits {
 public:
  // Each line of the trans2 file, in order, to follow the objects and blocks.
  void Line(std::u16string_view line);
  // Keeps the span of a unit's paragraph (0: the whole value) just merged, or found missing,
  // when its value may have copies after it. Their number grows with the tables and
  // dimensions, never with the rest of the drawing.
  void Merged(std::uint32_t id, int paragraph, std::u16string_view span);
  // The span of the original of a copy of this unit, or null when none was merged before.
  const std::u16string* Original(std::uint32_t id, int paragraph) const;
  // The group code of the line just followed when it was a value line; -1 for a code line.
  int value_code() const { return code_position_ ? code_ : -1; }
  // Whether the values of the lines just followed may have copies after them: those in a drawn
  // copy's block, a table's cells (whose table content follows in the OBJECTS section) and a
  // table content's cell values.
  bool MayHaveCopies() const {
    return in_copy_block_ || object_ == u"ACAD_TABLE" || object_ == u"TABLECONTENT";
  }

 private:
  bool code_position_ = true, block_start_ = false, in_copy_block_ = false;
  int code_ = -1;
  std::u16string object_;
  std::unordered_map<std::uint64_t, std::u16string> kept_;  // by id and paragraph
};

}  // namespace verbadraft
