// The text fields of translated paragraph texts. A paragraph text that holds a field keeps its
// whole text as the template of a "_text" FIELD object (reached through its extension
// dictionary's ACAD_FIELD entry), with "%<\_FldIdx n>%" where each child field's value stands,
// and a CAD program that updates fields makes the paragraph anew from that template. So the
// rebuild writes the translation into the template, each child field's placeholder where the
// field's value stands in the translation, and into the field's cached value.
//
// The FIELD objects come after the entities, in the OBJECTS section: the last pass of the
// rebuild notes, for each paragraph text with an extension dictionary, its handle and layer and
// where its value stands in the merged drawing (not the text itself), follows the dictionaries
// from it to its field, and rewrites the field when it comes, reading the text again from the
// merged drawing. What is held stays small: a few handles a paragraph text with a dictionary.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/review.h"
#include "roundtrip/scanner.h"

namespace verbadraft {

class TextFields {
 public:
  // merged is the file the last pass reads (its value offsets are those given to See); review,
  // which may be null, is told of a child field whose value the translation lacks.
  TextFields(const std::string& merged, const DrawingHeader& header, ObjectReview* review);

  struct Group {
    std::string code_line, value;
    int code;
  };

  // A group of the merged drawing as the last pass reads it; value_offset is where its value
  // line starts in the merged file.
  void See(int code, std::string_view value, std::uint64_t value_offset);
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

  const DrawingHeader& header_;
  ObjectReview* review_;
  std::ifstream merged_;
  // The object being seen.
  std::string object_, handle_, layer_, xdictionary_, entry_;
  bool in_xdictionary_ = false, has_value_ = false;
  std::uint64_t value_offset_ = 0;
  // From a paragraph text's extension dictionary to its text field, each link let go of once
  // followed.
  std::map<std::string, Text> by_xdictionary_, by_field_dictionary_, by_field_;
};

}  // namespace verbadraft
