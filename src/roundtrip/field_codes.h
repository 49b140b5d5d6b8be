// The values of text fields inside paragraph texts, offered to the translator as codes. A
// paragraph text that holds a field keeps its whole text as the template of a "_text" FIELD
// object, "%<\_FldIdx n>%" where each child field's value stands; the child's value (a file
// name, a date) is what the CAD program shows there and puts there anew when it updates the
// field. Extraction keeps such a value out of the translator's words: it stays in the trans2
// template and is an inline code of its own in an XLIFF unit, which the translator may move or
// drop, and the rebuild puts the child's placeholder where that code stands in the translation.
//
// The FIELD objects stand in the OBJECTS section, after the texts: only a drawing whose CLASSES
// section names AcDbField pays for a pass before the main scan, which reads the OBJECTS section
// for the templates of the texts that have one. What it holds grows with those texts, never with
// the rest of the drawing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "roundtrip/scanner.h"

namespace verbadraft {

class ByteLineReader;

// A "_text" template's literal pieces and, between them, the child fields' indices:
// "a %<\_FldIdx 0>% b" gives pieces {"a ", " b"} and indices {"0"}.
void SplitFieldTemplate(std::u16string_view code, std::vector<std::u16string>& pieces,
                        std::vector<std::u16string>& indices);

// Where each child field's value stands in a text made from the template whose literal pieces
// these are, in the template's order; false when the text does not read as those pieces with
// values between them (a text edited since the field was last updated).
bool ChildSpans(const std::vector<std::u16string>& pieces, std::u16string_view text,
                std::vector<FieldSpan>& spans);

// The "_text" templates that hold a child field, by the raw handle of the object whose
// extension dictionary leads to them, as the raw bytes of their code-2 and code-3 groups.
using FieldTemplates = std::unordered_map<std::string, std::string>;

// The pass before the main scan: searches its way through the bytes to the OBJECTS section
// (ByteLineReader::SkipToLine) and reads that section's lines alone. Throws Error only as the
// reader does.
FieldTemplates GatherFieldTemplates(ByteLineReader& in);

// Follows the main scan and tells where the child fields' values stand in each paragraph text.
class FieldCodes {
 public:
  FieldCodes() = default;
  // gather is the pass before the main scan, run when the first paragraph text is cut in a
  // drawing whose classes name AcDbField.
  explicit FieldCodes(std::function<FieldTemplates()> gather) : gather_(std::move(gather)) {}

  // The drawing's CLASSES section names AcDbField: from here on the scan hands its groups on.
  void Named() { named_ = gather_ != nullptr; }
  bool named() const { return named_; }
  // Each value group of the drawing, in order: its code and raw value. Only a paragraph text's
  // handle and extension dictionary are kept.
  void Group(int code, std::string_view value) {
    if (code == 0) {
      mtext_ = value == "MTEXT";
      handle_.clear();
      xdictionary_ = false;
    } else if (mtext_) {
      if (code == 5 && handle_.empty()) handle_.assign(value);
      if (code == 102 && value == "{ACAD_XDICTIONARY") xdictionary_ = true;
    }
  }
  // Where the child fields' values stand in the value of the current object, a paragraph
  // text; none for any other value. decode reads the drawing's bytes.
  const std::vector<FieldSpan>& Spans(
      std::u16string_view value, const std::function<std::u16string(const std::string&)>& decode);

 private:
  std::function<FieldTemplates()> gather_;
  bool named_ = false, gathered_ = false;
  bool xdictionary_ = false;  // the current object has an extension dictionary
  FieldTemplates templates_;
  bool mtext_ = false;  // the current object is a paragraph text
  std::string handle_;
  std::vector<FieldSpan> spans_;
  std::vector<std::u16string> pieces_, indices_;
};

}  // namespace verbadraft
