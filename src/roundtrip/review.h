// What a rebuild hands, object by object, to the module that fits translations to their space and
// checks them (above the core: the hosts that offer it give it through Host::Review). The core
// cuts the rebuilt drawing into objects and pairs each line with the same line of the drawing
// the pair was extracted from, when that drawing is beside it; the module reads the values,
// may change them and add lines, and writes its findings when the drawing is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/scanner.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

// One group of an object: its code line and value as the rebuild writes them (bytes of the
// drawing), the value of the same line in the source drawing, and the identifier its template
// value started with (0 for a value that held none: not translated).
struct ReviewGroup {
  int code = -1;
  std::string code_line;
  std::string value;
  std::string source;
  std::uint32_t id = 0;
};

struct ReviewSetup {
  std::string trans1;       // NAME-trans1.txt or NAME-trans1.xlf
  std::string drawing;      // NAME-trans.dxf, the drawing written
  std::string source;       // NAME.dxf, empty when it is not there
  DrawingHeader header;     // of the drawing
  bool style_font = false;  // the rebuild gives the translated texts' styles a font
};

class ObjectReview {
 public:
  virtual ~ObjectReview() = default;
  // Whether the objects of this name (code 0: TEXT, MTEXT, STYLE...) are to be handed over.
  virtual bool Wants(std::string_view object) const = 0;
  // One whole object, in drawing order; its groups may be changed and added to. with_source
  // says whether the groups carry their source values.
  virtual void Review(std::vector<ReviewGroup>& object, bool with_source) = 0;
  // The source drawing could not be followed (it changed since extraction): the checks that
  // need it stop, and the log says why.
  virtual void SourceLost(const std::string& cause) = 0;
  // A translated paragraph text's field whose value (or, where it cannot be told, placeholder)
  // the translation does not hold: the text field's template was made without it.
  virtual void FieldLost(std::u16string_view /*handle*/, std::u16string_view /*layer*/,
                         std::u16string_view /*translation*/, std::u16string_view /*value*/) {}
  // A unit whose source is no longer the drawing's text, for the report.
  virtual void SourceChanged(const ChangedSource& /*unit*/) {}
  // The drawing is written: the findings go to their file and the log.
  virtual void Finish() = 0;
};

class ReviewFormat {
 public:
  virtual ~ReviewFormat() = default;
  virtual std::unique_ptr<ObjectReview> Start(const ReviewSetup& setup, Host& host) const = 0;
  // The family a font file names itself ("Noto Sans CJK SC"), for the styles given that file;
  // text, when given, picks among the faces of a collection the one for its script. Empty
  // when the file is not on this machine.
  virtual std::string FamilyOfFontFile(const std::string& file, std::u16string_view text) const = 0;
};

}  // namespace verbadraft
