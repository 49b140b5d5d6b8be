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
#include <unordered_map>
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

  // Stores the text of an identifier met on the given line. An identifier given before keeps
  // its first text; the repeat is noted and its text left out.
  void Add(std::uint32_t id, std::u16string text, std::uint64_t line);
  void AddNote(std::uint64_t line, std::string text, bool text_lost);

  // The translation of an identifier, or nullptr when the file lacks it. What is found is marked
  // as used.
  const std::u16string* Find(std::uint32_t id);

  // The loader's notes, then one for every identifier no token asked for, in line order.
  std::vector<Note> NotesAfterMerge() const;

 private:
  struct Entry {
    std::u16string text;
    std::uint64_t line;
    bool used = false;
  };
  std::unordered_map<std::uint32_t, Entry> entries_;
  std::vector<Note> notes_;
};

// Reads a trans1 text file in the encoding it was saved in: UTF-16LE or UTF-16BE after their
// byte-order marks, UTF-8 after its mark, and without a mark UTF-16 when its bytes say so
// (NUL bytes in every other place) and UTF-8 otherwise. Lines come in pairs, an identifier line
// ("##" and six digits first) and the text line after it; any other line is noted. Throws Error
// when the file cannot be read or a file read as UTF-8 holds bytes that are not UTF-8.
Translations LoadTextTranslations(const std::string& path);

}  // namespace verbadraft
