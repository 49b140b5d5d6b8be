/*
 * Builds a sorted, compact index of a translation file's units and answers lookups by value id and
 * paragraph. The constructor reads each unit and appends its pieces, then its spelling, then its
 * own source words where they differ, all to one shared text string. It records an Entry pointing
 * at them, stable-sorts the entries by id and paragraph, and moves later duplicates into
 * repeated_. Lookup binary-searches that order, so every query depends on the constructor having
 * finished the sort. Find is the only query that marks an entry used, and UnusedAfterMerge reports
 * the unmarked entries together with the duplicates.
 */
#include "roundtrip/unit_store.h"

#include <algorithm>
#include <cstdint>

#include "codec/error.h"
#include "roundtrip/unit_check.h"

namespace verbadraft {

namespace {

// Id first, paragraph second. The sort, the duplicate pass and Lookup all use this one order, so
// they must agree.
bool Before(std::uint32_t a_id, int a_paragraph, std::uint32_t b_id, int b_paragraph) {
  return a_id != b_id ? a_id < b_id : a_paragraph < b_paragraph;
}

// The words of a part: its text pieces one after the other.
std::u16string WordsOf(const std::vector<UnitPiece>& part) {
  std::u16string words;
  // Code pieces are skipped, so parts that differ only in their codes give equal words.
  for (const UnitPiece& p : part)
    if (!p.code) words += p.text;
  return words;
}

}  // namespace

UnitStore::UnitStore(UnitReader& reader) {
  TranslationUnit unit;
  while (reader.Next(unit)) {
    // first_piece and pieces are 32-bit, so the running piece count is checked before this unit's
    // pieces are added.
    if (pieces_.size() + unit.pieces.size() > UINT32_MAX)
      throw Error("The XLIFF file holds more inline pieces than can be read", reader.path(),
                  unit.line);
    // Most sources read as their pieces do (no target, or the source copied): their words are
    // not kept twice.
    std::u16string source_words = WordsOf(unit.source);
    // Compared on words only. A source "Door <code>A" against a target "Door A" gives equal words,
    // so nothing extra is stored and SourceWords rebuilds the words from the pieces.
    const bool own_source = source_words != WordsOf(unit.pieces);
    // order is this entry's index in file order, taken before the sort reorders entries; used
    // starts false.
    Entry e{unit.id,
            unit.paragraph,
            unit.line,
            SourceShape(unit.source),
            static_cast<std::uint32_t>(pieces_.size()),
            static_cast<std::uint32_t>(unit.pieces.size()),
            static_cast<std::uint32_t>(entries_.size()),
            unit.untranslated,
            unit.identical,
            unit.translatable,
            unit.codes_changed,
            unit.foreign,
            !unit.spelling.empty(),
            own_source,
            false};
    for (const UnitPiece& p : unit.pieces) {
      // Each piece records the offset in texts_ where its text is about to be appended.
      pieces_.push_back({texts_.size(), static_cast<std::uint32_t>(p.text.size()), p.code});
      texts_ += p.text;
    }
    // The spelling, where the unit has one, is kept after its pieces.
    if (e.spelled) {
      // Placed right after the unit's own pieces, where Find reads it at first_piece + pieces.
      pieces_.push_back({texts_.size(), static_cast<std::uint32_t>(unit.spelling.size()), false});
      texts_ += unit.spelling;
    }
    if (own_source) {
      // Placed after the spelling, if any, so SourceWords skips one more slot for a spelled unit.
      pieces_.push_back({texts_.size(), static_cast<std::uint32_t>(source_words.size()), false});
      texts_ += source_words;
    }
    entries_.push_back(e);
    // Taken over every unit read, duplicates included. AnyTranslation looks only at the entries
    // kept after the duplicate pass.
    translation_read_ = translation_read_ || (!unit.untranslated && !unit.identical);
  }
  // File order is kept among units of one id: the first stays first and counts.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return Before(a.id, a.paragraph, b.id, b.paragraph);
  });
  // Those given again are told, and left out in place.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (kept > 0 && entries_[kept - 1].id == e.id && entries_[kept - 1].paragraph == e.paragraph) {
      repeated_.push_back({UnitId(e.id, e.paragraph), e.line, true});
    } else {
      entries_[kept++] = e;
    }
  }
  entries_.resize(kept);
  entries_.shrink_to_fit();
  pieces_.shrink_to_fit();
  texts_.shrink_to_fit();
}

const UnitStore::Entry* UnitStore::Lookup(std::uint32_t id, int paragraph) const {
  // Finds the first entry not ordered before (id, paragraph); the next line checks that it is an
  // exact match.
  auto at = std::lower_bound(entries_.begin(), entries_.end(), std::pair{id, paragraph},
                             [](const Entry& e, const std::pair<std::uint32_t, int>& key) {
                               return Before(e.id, e.paragraph, key.first, key.second);
                             });
  if (at == entries_.end() || at->id != id || at->paragraph != paragraph) return nullptr;
  return &*at;
}

bool UnitStore::SourceWords(std::uint32_t id, int paragraph, std::u16string& words,
                            std::uint32_t& order) const {
  const Entry* at = Lookup(id, paragraph);
  if (at == nullptr) return false;
  order = at->order;
  words.clear();
  if (at->own_source) {
    // For example, with first_piece 10, 3 pieces and a spelling, the source words are at slot 14.
    const StoredPiece& p = pieces_[at->first_piece + at->pieces + (at->spelled ? 1 : 0)];
    words.assign(texts_, p.offset, p.size);
    return true;
  }
  for (std::size_t i = at->first_piece; i < at->first_piece + at->pieces; ++i)
    if (!pieces_[i].code) words.append(texts_, pieces_[i].offset, pieces_[i].size);
  return true;
}

bool UnitStore::Find(std::uint32_t id, int paragraph, Found& found) {
  // Lookup is shared with the const queries; the cast lets this method set used on the entry it
  // found.
  Entry* at = const_cast<Entry*>(Lookup(id, paragraph));
  if (at == nullptr) return false;
  at->used = true;
  found.pieces.clear();
  // The views point into texts_, which nothing here changes after construction.
  for (std::size_t i = at->first_piece; i < at->first_piece + at->pieces; ++i)
    found.pieces.push_back(
        {pieces_[i].code, std::u16string_view(texts_).substr(pieces_[i].offset, pieces_[i].size)});
  found.untranslated = at->untranslated;
  found.identical = at->identical;
  found.translatable = at->translatable;
  found.codes_changed = at->codes_changed;
  found.foreign = at->foreign;
  found.line = at->line;
  found.source_shape = at->source_shape;
  // Cleared so that a reused Found does not keep an earlier unit's spelling.
  found.spelling = {};
  if (at->spelled) {
    const StoredPiece& p = pieces_[at->first_piece + at->pieces];
    found.spelling = std::u16string_view(texts_).substr(p.offset, p.size);
  }
  return true;
}

std::u16string UnitStore::TextOf(std::uint32_t id) const {
  // Searches on id alone, so every paragraph of the value is found, adjacent and in paragraph
  // order.
  auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, std::uint32_t key) { return e.id < key; });
  std::u16string text;
  for (; at != entries_.end() && at->id == id; ++at)
    for (std::size_t i = at->first_piece; i < at->first_piece + at->pieces; ++i)
      if (!pieces_[i].code) text.append(texts_, pieces_[i].offset, pieces_[i].size);
  return text;
}

bool UnitStore::AnyTranslation() const {
  for (const Entry& e : entries_)
    if (!e.untranslated && !e.identical) return true;
  return false;
}

std::vector<UnitStore::Unused> UnitStore::UnusedAfterMerge() const {
  // Starts from the duplicates; the stable sort by line then puts everything in file order.
  std::vector<Unused> unused = repeated_;
  for (const Entry& e : entries_)
    if (!e.used) unused.push_back({UnitId(e.id, e.paragraph), e.line, false});
  std::stable_sort(unused.begin(), unused.end(),
                   [](const Unused& a, const Unused& b) { return a.line < b.line; });
  return unused;
}

// Paragraph 0 means the whole value: (12, 0) gives "12" and (12, 3) gives "12.3".
std::string UnitStore::UnitId(std::uint32_t id, int paragraph) {
  std::string s = std::to_string(id);
  if (paragraph != 0) {
    s.push_back('.');
    s += std::to_string(paragraph);
  }
  return s;
}

}  // namespace verbadraft
