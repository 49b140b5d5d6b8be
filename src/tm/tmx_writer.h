// The translation memory a rebuild leaves beside the drawing, NAME-trans.tmx (TMX 1.4b): one
// <tu> per translated unit, its handle and drawing as <prop>s, its formatting codes as TMX's
// inline elements, for any CAT tool and for the extraction of a later revision.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xliff/units.h"

typedef struct _xmlTextWriter xmlTextWriter;

namespace verbadraft {
class FileWriter;
class Host;
class PairMemory;
class Translations;
}  // namespace verbadraft

namespace verbadraft::tm {

struct TmxHeader {
  std::string source_language, target_language;  // language tags
  std::string drawing;                           // the drawing's file name, for each unit
};

class TmxWriter {
 public:
  // Starts the file as a temporary file beside `path`.
  TmxWriter(const std::string& path, const TmxHeader& header);
  ~TmxWriter();
  TmxWriter(const TmxWriter&) = delete;
  TmxWriter& operator=(const TmxWriter&) = delete;

  // One translation unit: the unit id as its tuid, the object's handle where known.
  void Unit(const std::string& id, std::u16string_view handle,
            const std::vector<xliff::Inline>& source, const std::vector<xliff::Inline>& target);
  // Ends the document and puts it in place of any earlier one.
  void Complete();
  int units() const { return units_; }

 private:
  void Check(int rc);
  void Start(const char* element);
  void End();
  void Attribute(const char* name, const std::string& value);
  void Text(std::u16string_view text);
  void Variant(const std::string& language, const std::vector<xliff::Inline>& part);

  std::string path_;
  TmxHeader header_;
  std::unique_ptr<FileWriter> out_;
  xmlTextWriter* xml_ = nullptr;
  int units_ = 0;
  std::string utf8_;
};

// Writes the TMX file of a translated XLIFF file: its units whose target is neither empty nor
// the source. Returns the number of units written; writes no file when there is none.
int WriteTmxOfXliff(const std::string& xlf, const std::string& tmx, const std::string& drawing,
                    const std::string& fallback_target_language);

// The translation memory of a text pair, gathered as a reader of the rebuild's pass over the
// drawing beside it (`drawing`, a path) from the pair's translations, written to `tmx`.
std::unique_ptr<PairMemory> MakePairTmx(const std::string& tmx, const std::string& drawing,
                                        const Translations& translations, Host& host);

}  // namespace verbadraft::tm
