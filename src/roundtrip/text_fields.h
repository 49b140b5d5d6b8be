// The text fields of translated paragraph texts. A paragraph text that holds a field keeps its
// whole text as the template of a "_text" FIELD object (reached through its extension
// dictionary's ACAD_FIELD entry), with "%<\_FldIdx n>%" where each child field's value stands,
// and a CAD program that updates fields makes the paragraph anew from that template. So the
// rebuild writes the translation into the template, each child field's placeholder where the
// field's value stands in the translation, and into the field's cached value.
//
// The FIELD objects come after the entities, in the OBJECTS section: as the rebuilt drawing is
// written, each paragraph text with an extension dictionary is noted with its handle and layer
// and where its text stands in the drawing written (not the text itself), the dictionaries are
// followed from it to its field, and the field is rewritten when it comes, its text read back
// from the drawing written so far. What is held stays small: a few handles a paragraph text
// with a dictionary.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/review.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

class TextFields {
 public:
  // out is the rebuilt drawing being written (the offsets given to TextStarts are its own);
  // review, which may be null, is told of a child field whose value the translation lacks.
  TextFields(FileWriter& out, const DrawingHeader& header, ObjectReview* review);

  struct Group {
    std::string code_line, value;
    int code;
  };

  // A group of the drawing as it is written: every object name, and the other groups of the
  // objects it follows.
  void See(int code, std::string_view value);
  // Whether the object seen last is one whose groups it follows (a paragraph text or a
  // dictionary).
  bool Follows() const { return follows_; }
  // The current object's text (its first code-1 or code-3 group) is written from this offset
  // of the drawing on; or it was written otherwise than it reads, and is not read back.
  void TextStarts(std::uint64_t offset) {
    if (in_text_ && !has_value_) {
      has_value_ = true;
      value_offset_ = offset;
    }
  }
  void TextChanged() { text_changed_ = in_text_; }
  // Whether a FIELD object to come may be one to rewrite.
  bool Awaits() const { return !by_field_.empty(); }
  // Whether an object of this name is held whole and handed to Rewrite.
  static bool Holds(std::string_view object) { return object == "FIELD"; }
  // A whole FIELD object, rewritten in place when it is the text field of a translated
  // paragraph text.
  void Rewrite(std::vector<Group>& object);

 private:
  struct Text {
    std::string handle, layer;
    std::uint64_t value_offset = 0;
  };
  void EndObject();
  std::u16string ReadText(std::uint64_t offset);
  std::u16string Decode(std::string_view bytes) const;
  std::string Encode(std::u16string_view text) const;

  FileWriter& out_;
  const DrawingHeader& header_;
  ObjectReview* review_;
  std::ifstream written_;  // the drawing written, read back
  // The object being seen.
  std::string object_, handle_, layer_, xdictionary_, entry_;
  bool follows_ = false, in_text_ = false;
  bool in_xdictionary_ = false, has_value_ = false, text_changed_ = false;
  std::uint64_t value_offset_ = 0;
  // From a paragraph text's extension dictionary to its text field, each link let go of once
  // followed.
  std::map<std::string, Text> by_xdictionary_, by_field_dictionary_, by_field_;
};

}  // namespace verbadraft
