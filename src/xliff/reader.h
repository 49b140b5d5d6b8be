// Reads the units of an XLIFF 1.2 document one after the other, as the re-construction merges
// them, holding no more than one unit at a time.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "roundtrip/xliff_format.h"
#include "xliff/stream_guard.h"
#include "xliff/units.h"

typedef struct _xmlTextReader xmlTextReader;

namespace verbadraft::xliff {

// A unit as the document holds it.
struct UnitContent {
  std::uint32_t id = 0;
  int paragraph = 0;  // of a paragraph text's unit "12.3"; 0 for a whole value's "12"
  std::vector<Inline> source, target;
  bool has_target = false;
  // The target's state says the translator is done with it (translated, final, signed-off,
  // needs-review-...): an empty target then empties the text.
  bool target_done = false;
  bool foreign_in_source = false, foreign_in_target = false;  // elements of another namespace
  std::u16string handle;                                      // resname, else its group's
  std::uint64_t line = 0;
  std::u16string spelling;  // the x-spelling context, how the drawing spelled its specials
};

// The value identifier and paragraph number of a unit id ("12", "12.3"); false for anything
// else.
bool ParseUnitId(std::u16string_view id, std::uint32_t& value, int& paragraph);

// A part of a unit as the merge writes it: each inline element as the code it holds, and a
// character XML cannot carry as the character.
std::vector<UnitPiece> PiecesOf(const std::vector<Inline>& part);

// What the merge takes of a unit: the target unless it is absent or empty, each inline
// element as the code it holds, and whether its codes differ from the source's. An empty target
// whose state says the translator is done with it is a translation to no text: the source's
// formatting codes without its text and its breaks inside sentences.
TranslationUnit Resolve(const UnitContent& unit);

class Reader : public UnitReader {
 public:
  // What of the units is read: all the merge needs, or their sources, targets and handles
  // alone (the notes, contexts, spellings and alternatives left out before the parser, which
  // then has a fraction of the file to read).
  enum class Parts { kAll, kSourcesAndTargets };
  // Throws Error when the file cannot be opened.
  explicit Reader(const std::string& path, Parts parts = Parts::kAll);
  ~Reader() override;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Next(TranslationUnit& unit) override;
  const std::string& path() const override { return path_; }
  // The next unit as written; false after the last.
  bool NextContent(UnitContent& unit);
  // The languages and drawing of the last <file> element read (empty before one).
  const std::u16string& source_language() const { return source_language_; }
  const std::u16string& target_language() const { return target_language_; }
  const std::u16string& original() const { return original_; }

 private:
  friend struct ReaderErrors;
  bool Read();
  // Hands the parser the next bytes of the file that the stream guard lets through.
  int Feed(char* buffer, int len);
  // The file's line where the parser stands.
  std::uint64_t ParserLine();
  [[noreturn]] void Fail(const std::string& cause);
  std::u16string Attribute(const char* name);
  void Element(UnitContent& unit);
  void EndElement(UnitContent& unit, bool& done);

  std::string path_;
  std::FILE* file_ = nullptr;
  StreamGuard guard_;
  GuardedInput input_;
  xmlTextReader* xml_ = nullptr;
  std::string parse_error_;
  // An encoding error among the parser's: bytes its encoding cannot read, or an encoding it lacks.
  enum class EncodingError { kNone, kBytes, kUnknown } encoding_error_ = EncodingError::kNone;
  std::uint64_t error_line_ = 0;
  int error_column_ = 0;
  bool root_seen_ = false;
  bool source_seen_ = false;
  std::u16string source_language_, target_language_, original_;
  // The <group> elements the reader stands in, with their resnames: a paragraph text's units
  // take their object's handle from their group.
  std::vector<std::pair<int, std::u16string>> groups_;

  // Where the reader stands inside a unit.
  int unit_depth_ = -1;
  int part_depth_ = -1;  // <source> or <target>
  std::vector<Inline>* part_ = nullptr;
  int inline_depth_ = -1;                               // an inline element, whose text is its code
  int context_group_depth_ = -1, spelling_depth_ = -1;  // a unit's context group, x-spelling
  int skip_depth_ = -1;                                 // a subtree the merge has no use for
};

}  // namespace verbadraft::xliff
