// The units of an XLIFF file by their ids, as the rebuild asks for them: each unit is found
// wherever it stands in the file (CAT tools reorder and regroup units), a unit for an id the
// trans2 file lacks is told after the merge, and of two units for one id the first counts.
// Like the text pair's store, it keeps the texts one after the other in a single string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/xliff_format.h"

namespace verbadraft {

class UnitStore {
 public:
  // Reads every unit of the file; throws Error as the reader does.
  explicit UnitStore(UnitReader& reader);

  struct Piece {
    bool code;
    std::u16string_view text;
  };
  struct Found {
    std::vector<Piece> pieces;
    bool untranslated, identical, translatable, codes_changed;
    bool foreign;                  // the part written held elements of another namespace
    std::uint64_t line;            // of the unit in the file
    std::uint64_t source_shape;    // SourceShape of its <source>, to set beside the drawing's value
    std::u16string_view spelling;  // how the drawing spelled its specials (SpellingsText)
  };
  // The unit of a value's paragraph (0: the whole value), marked as used; false when the file
  // has none.
  bool Find(std::uint32_t id, int paragraph, Found& found);

  struct Unused {
    std::string id;  // "12", "12.3"
    std::uint64_t line;
    bool repeated;  // a second unit for an id; the first one counts
  };
  // The units no value asked for, and those given twice, in file order.
  std::vector<Unused> UnusedAfterMerge() const;

  // "12" or "12.3".
  static std::string UnitId(std::uint32_t id, int paragraph);

  // The text the units of a value write, its paragraphs one after the other and without their
  // codes; no unit is marked as used.
  std::u16string TextOf(std::uint32_t id) const;

  // Whether the file has a unit for a value's paragraph (0: the whole value). Unlike Find it
  // marks nothing: a reader on another thread may ask while the merge finds units.
  bool Has(std::uint32_t id, int paragraph) const { return Lookup(id, paragraph) != nullptr; }
  // The words of the <source> of a value's paragraph (its text runs one after the other, codes
  // left out) and the unit's place among the file's units; false when the file has none. Marks
  // nothing, as Has.
  bool SourceWords(std::uint32_t id, int paragraph, std::u16string& words,
                   std::uint32_t& order) const;

  // Whether any unit's target differs from its source: a file that changes no text.
  bool AnyTranslation() const;
  // The same over every unit of the file, those given twice too: a file without any is no
  // translation memory.
  bool AnyTranslationRead() const { return translation_read_; }

  // The texts of the units one after the other, their codes among them.
  std::u16string_view texts() const { return texts_; }

 private:
  struct StoredPiece {
    std::size_t offset;
    std::uint32_t size;
    bool code;
  };
  // Some 40 bytes a unit: the store of a drawing's hundred thousand units stays small.
  struct Entry {
    std::uint32_t id;
    int paragraph;
    std::uint64_t line;
    std::uint64_t source_shape;
    std::uint32_t first_piece, pieces;
    std::uint32_t order;  // among the file's units
    bool untranslated : 1, identical : 1, translatable : 1, codes_changed : 1, foreign : 1;
    bool spelled : 1;  // a piece after its own holds its spelling
    // The source's words are not those of the pieces: a piece after the pieces (and the
    // spelling) holds them.
    bool own_source : 1;
    // Apart from the other flags, which readers on another thread read while the merge sets it.
    bool used;
  };
  const Entry* Lookup(std::uint32_t id, int paragraph) const;
  std::u16string texts_;
  std::vector<StoredPiece> pieces_;
  std::vector<Entry> entries_;  // by id and paragraph, after reading
  std::vector<Unused> repeated_;
  bool translation_read_ = false;
};

}  // namespace verbadraft
