// Earlier translations carried into a new extraction (extract --reuse, and the translation file
// a re-extraction replaces). The memory itself lives above the core, beside the XLIFF module;
// hosts that offer it hand it to the runs (Host::Earlier), and the extraction's writers ask it
// for each unit as they write it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "roundtrip/drawing_pass.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

class Host;
class Translations;

// A text pair's translation memory: told the drawing's texts on the pass's thread, then written
// (NAME-trans.tmx beside the pair, and logged) on the run's thread once the pass is over and the
// rebuilt drawing is in place; when the drawing did not give the pair's trans2 file, the log says
// why no memory was written.
class PairMemory : public DrawingReader {
 public:
  virtual void Write(const DrawingPassEnd& end, Host& host) = 0;
};

// What the memory holds for a unit's source.
struct EarlierMatch {
  enum Kind { kNone, kIdMatch, kExact, kFuzzy };
  Kind kind = kNone;
  int quality = 0;  // percent: 100 for an exact match, 50 to 99 for a fuzzy one
  const std::vector<UnitPiece>* source = nullptr;  // the earlier source and its translation
  const std::vector<UnitPiece>* target = nullptr;
  const std::string* origin = nullptr;  // the earlier file's name as the log shows it
  bool exact() const { return kind == kIdMatch || kind == kExact; }
};

class EarlierTranslations {
 public:
  virtual ~EarlierTranslations() = default;
  // The best earlier translation of a unit whose source is `source` (codes included) in the
  // object with `handle` (empty where unknown): the one of the same handle and source, else of
  // the same source, else the most similar source at 50 % and more.
  virtual EarlierMatch Find(const std::vector<UnitPiece>& source,
                            std::u16string_view handle) const = 0;
  // Exact matches only, for the text pair's lines.
  virtual EarlierMatch FindExact(const std::vector<UnitPiece>& source,
                                 std::u16string_view handle) const = 0;
  // The earlier files in the order the log names them, and whether the log names one (the
  // file a re-extraction replaces only when it held translations).
  virtual const std::vector<std::string>& origins() const = 0;
  virtual bool Listed(std::size_t /*origin*/) const { return true; }
};

class MemoryFormat {
 public:
  virtual ~MemoryFormat() = default;
  // Reads the earlier translation files (XLIFF, TMX, a trans1 text file with its trans2 file
  // and drawing beside it), and the XLIFF file `replaced` that a re-extraction is about to
  // replace (none: empty), named as the .previous copy it is kept as; where they translate one
  // source differently the newest file wins, and the log says so. Throws Error, naming the
  // file, for one that cannot be read.
  virtual std::unique_ptr<EarlierTranslations> Load(const std::vector<std::string>& files,
                                                    const std::string& replaced,
                                                    Host& host) const = 0;
  // Writes the translation memory of a rebuilt XLIFF file, NAME-trans.tmx beside it, and logs
  // it; no file when no unit is translated. For a text pair without its drawing beside it (one
  // with it has PairTmx), the line that says why there is none. Throws Error when it cannot be
  // written.
  virtual void WriteTmx(const std::string& trans1, Host& host) const = 0;
  // The translation memory of a text pair whose drawing lies beside it, gathered as a reader of
  // the rebuild's pass over that drawing (so the drawing is read once and its texts are not
  // held), from the pair's translations as loaded for the merge.
  virtual std::unique_ptr<PairMemory> PairTmx(const std::string& trans1,
                                              const Translations& translations,
                                              Host& host) const = 0;
};

// The units of one drawing carried over, per earlier file, for the log's summary.
class CarryTally {
 public:
  void Unit(const EarlierMatch& match);
  // "N of M units carried over (K exact, L fuzzy) from FILE", one line per earlier file; the
  // file named `origin` shown as `shown`.
  std::string Summary(const EarlierTranslations& earlier, const std::string& origin = {},
                      const std::string& shown = {}) const;
  std::uint64_t units() const { return units_; }
  std::uint64_t carried() const { return exact() + fuzzy(); }
  std::uint64_t exact() const;
  std::uint64_t fuzzy() const;

 private:
  struct Counts {
    std::uint64_t exact = 0, fuzzy = 0;
  };
  std::uint64_t units_ = 0;
  std::map<const std::string*, Counts> by_origin_;
};

}  // namespace verbadraft
