// The translations a rebuild puts into the drawing, looked up by identifier, and the loader of
// the trans1 text file that fills them.
//
// The store knows nothing of the file format it was read from: a loader fills it with texts and
// with notes about the lines it could not place, and the merge pass asks it by identifier. One
// damaged line therefore costs its own segment only, whatever order the lines come in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbadraft {

// The number six identifier characters stand for ("000042" gives 42); none unless all six are
// ASCII digits.
std::optional<std::uint32_t> IdentifierNumber(std::u16string_view six);

class Translations {
 public:
  // Something the loader met that the user must hear of: a line of the translation file it could
  // not place, or an identifier given twice.
  struct Note {
    std::uint64_t line;  // of the translation file, from 1
    std::string text;    // UTF-8, for the StatusLog
    bool text_lost;      // whether translated text stays out of the drawing because of it
  };
  // The notes in line order, the first kShownNotes of them in full, the rest counted: a file of
  // another kind altogether would otherwise give a note, and its memory, for every line.
  static constexpr std::size_t kShownNotes = 100;
  struct Notes {
    std::vector<Note> shown;
    std::size_t more = 0;  // notes not shown
    std::size_t lost = 0;  // notes, shown or not, whose text stays out of the drawing
  };

  // Stores the text of an identifier (at most 999999) met on the given line. An identifier
  // given before keeps its first text; the repeat is noted and its text left out.
  void Add(std::uint32_t id, std::u16string_view text, std::uint64_t line);
  void AddNote(std::uint64_t line, std::string text, bool text_lost);

  // The translation of an identifier, or none when the file lacks it. What is found is marked
  // as used; the view lasts as long as the store is not added to.
  std::optional<std::u16string_view> Find(std::uint32_t id);
  // The same, not marked: a reader on another thread may look while the merge finds, as long
  // as nothing is added.
  std::optional<std::u16string_view> Peek(std::uint32_t id) const;
  // The line of the file that holds the text of an identifier found; 0 for none.
  std::uint64_t TextLine(std::uint32_t id) const;

  // The loader's notes and one for every identifier no token asked for.
  Notes NotesAfterMerge() const;

  // The identifiers stored, in the order they were added.
  std::vector<std::uint32_t> ids() const;

  // Every text stored, one after the other (to tell the script of a translation by).
  std::u16string_view texts() const { return texts_; }

 private:
  struct Entry {
    std::size_t offset;  // of the text in texts_
    std::size_t size;
    std::uint64_t line;
    std::uint32_t id;
    bool used = false;
  };
  std::u16string texts_;  // every text, one after the other
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> index_;  // by identifier: 1 + the entry's place, 0 for none
  std::vector<Note> notes_;           // the first kShownNotes notes
  std::size_t more_notes_ = 0, more_lost_ = 0;
};

// Reads a trans1 text file in the encoding it was saved in: UTF-16LE or UTF-16BE after their
// byte-order marks, UTF-8 after its mark, and without a mark UTF-16 when its bytes say so
// (NUL bytes in every other place) and UTF-8 otherwise. Lines come in pairs, an identifier line
// ("##" and six digits first) and the text line after it; any other line is noted. Throws Error
// when the file cannot be read or a file read as UTF-8 holds bytes that are not UTF-8.
Translations LoadTextTranslations(const std::string& path);

}  // namespace verbadraft
