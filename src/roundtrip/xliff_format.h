// The XLIFF translation file, the other kind of trans1 file. A module above the core reads and
// writes it; the hosts that offer it hand it to the runs (Host::Xliff), which use it beside the
// trans2 file exactly as they use the text pair's trans1 file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "roundtrip/drawing_pass.h"
#include "roundtrip/scanner.h"

namespace verbadraft {

class UnitStore;
class Utf16Writer;
class EarlierTranslations;
class CarryTally;

// One piece of a unit as the merge pass writes it back into its template line's span.
struct UnitPiece {
  bool code = false;  // a formatting code, written as the template's codes are; else text,
                      // written as a trans1 text line is
  std::u16string text;
  bool operator==(const UnitPiece&) const = default;
};

// A unit of an XLIFF file as the re-construction uses it.
struct TranslationUnit {
  std::uint32_t id = 0;           // the first identifier of its value
  int paragraph = 0;              // its paragraph among the value's with text; 0: the whole value
  std::vector<UnitPiece> pieces;  // the target, or the source when the target is absent or empty
  std::vector<UnitPiece> source;  // the source, to set beside the drawing's value
  bool untranslated = false;      // the target is absent or empty
  bool foreign = false;           // the part written held elements of another namespace
  std::u16string handle;          // the object's handle (resname), to find it in the drawing
  bool identical = false;         // the target is the source itself
  bool translatable = false;      // the source holds a letter
  bool codes_changed = false;     // the target's inline codes differ from the source's
  std::uint64_t line = 0;         // where the unit starts in the file
  std::u16string spelling;        // how the drawing spelled its specials (SpellingsText)
};

class UnitReader {
 public:
  virtual ~UnitReader() = default;
  // The next unit in file order; false after the last. Throws Error, with the line and column,
  // for a document that is not well-formed XLIFF 1.2.
  virtual bool Next(TranslationUnit& unit) = 0;
  virtual const std::string& path() const = 0;
};

// A scan sink that writes the XLIFF file and hands every trans2 line to the trans2 file. The
// file is written as a temporary file beside its target, which it replaces only when complete.
class XliffExtraction : public ScanSink {
 public:
  // Ends the document and closes the file; throws Error when it could not all be written.
  virtual void Close() = 0;
  // Renames the complete file over its target.
  virtual void ReplaceTarget() = 0;
  // The file as written, before it replaces its target.
  virtual const std::string& written_path() const = 0;
};

struct XliffFile {
  std::string path;                              // NAME-trans1.xlf
  std::string original;                          // the drawing's file name
  std::string source_language, target_language;  // the target may be empty
  bool copy_source = false;  // targets written as copies of their sources, for tools that need them
  // Earlier translations to carry into the units (none: every unit as new), and the count of
  // the units carried over.
  const EarlierTranslations* earlier = nullptr;
  CarryTally* tally = nullptr;
};

// A unit whose <source> no longer reads as the drawing's text at its identifier: a translation
// file of an earlier revision rebuilt with a revised drawing's trans2 file.
struct ChangedSource {
  std::string unit;                          // "12" or "12.3"
  std::u16string handle;                     // of the drawing's object at that id
  std::u16string file_source, drawing_text;  // their words, codes left out
};

// The check of a file's units against the drawing beside it, as a reader of the rebuild's pass
// over that drawing.
class SourceCheck : public DrawingReader {
 public:
  // The units whose source wording differs from the text the drawing (extracted as the host's
  // options say) gives that unit, in file order. Only meaningful when the pass found the drawing
  // to give the trans2 file line for line.
  virtual std::vector<ChangedSource> Changed() = 0;
};

class XliffFormat {
 public:
  virtual ~XliffFormat() = default;
  virtual std::unique_ptr<XliffExtraction> Write(const XliffFile& file, const DrawingHeader& header,
                                                 Utf16Writer& trans2, Host& host) const = 0;
  virtual std::unique_ptr<UnitReader> Read(const std::string& path) const = 0;
  // The check of the units of a file, read into `units`, against the drawing beside it; the
  // units outlive the check.
  virtual std::unique_ptr<SourceCheck> CheckSources(const UnitStore& units) const = 0;
};

}  // namespace verbadraft
