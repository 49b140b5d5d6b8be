/*
 * Follows the trans2 file's lines to tell which values may have copies, keeps such values' merged
 * spans by unit id and paragraph, and rewrites a unit's codes for a copy. Line must see every line
 * in order, since it tells code lines from value lines by alternation; Original later returns what
 * Merged kept, for CopyPieces.
 */
#include "roundtrip/copy_units.h"

#include "roundtrip/group_code_lines.h"
#include "roundtrip/scanner.h"
#include "roundtrip/unit_check.h"

namespace verbadraft {

std::vector<UnitPiece> CopyPieces(const std::vector<UnitPiece>& pieces,
                                  std::u16string_view original_span,
                                  std::u16string_view copy_span) {
  const std::vector<UnitPiece> original = SpanPieces(original_span);
  const std::vector<UnitPiece> copy = SpanPieces(copy_span);
  // Codes are paired by position, so spans splitting into different piece counts cannot be paired
  // and the pieces stay unchanged.
  if (original.size() != copy.size()) return pieces;
  std::vector<bool> used(original.size(), false);
  std::vector<UnitPiece> out;
  for (const UnitPiece& p : pieces) {
    if (!p.code) {
      out.push_back(p);
      continue;
    }
    // A translator may move codes: each takes the place of the first unused one like it.
    std::size_t i = 0;
    while (i < original.size() && (used[i] || !original[i].code || original[i].text != p.text)) ++i;
    // With no like original code, or text at that place in the copy, the piece keeps its own code.
    if (i == original.size() || !copy[i].code) {
      out.push_back(p);
      continue;
    }
    used[i] = true;
    out.push_back({true, copy[i].text});
  }
  return out;
}

void CopyUnits::Line(std::u16string_view line) {
  const bool code_position = code_position_;
  code_position_ = !code_position_;
  if (code_position) {
    code_ = GroupCode(line);
    return;
  }
  if (code_ == 0) {
    object_.assign(TrimBlanks(line));
    if (object_ == u"ENDBLK" || object_ == u"ENDSEC") in_copy_block_ = false;
    block_start_ = object_ == u"BLOCK";
  } else if (code_ == 2 && block_start_) {
    // The drawn copies of tables and dimensions: the anonymous blocks *T... and *D...
    const std::u16string_view name = TrimBlanks(line);
    in_copy_block_ = name.size() > 2 && name[0] == u'*' &&
                     (name[1] == u'T' || name[1] == u't' || name[1] == u'D' || name[1] == u'd');
    block_start_ = false;
  }
}

void CopyUnits::Merged(std::uint32_t id, int paragraph, std::u16string_view span) {
  if (!MayHaveCopies()) return;
  // The id fills the upper 32 bits and the paragraph the lower; emplace keeps the first span a key
  // receives.
  kept_.emplace((std::uint64_t{id} << 32) | static_cast<std::uint32_t>(paragraph), span);
}

const std::u16string* CopyUnits::Original(std::uint32_t id, int paragraph) const {
  const auto k = kept_.find((std::uint64_t{id} << 32) | static_cast<std::uint32_t>(paragraph));
  return k == kept_.end() ? nullptr : &k->second;
}

}  // namespace verbadraft
