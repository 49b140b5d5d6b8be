// The rebuilt drawing as the merge writes it, line by line: every value too long for one group
// cut into the chunks CAD programs expect (code 3 for a paragraph text, code 2 for a table
// cell's text), the empty chunks extraction held back left out and code-3 values of nothing but
// spaces written empty; with text fields, the FIELD objects they rewrite held whole. Most lines
// need none of it and go straight on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"
#include "roundtrip/text_fields.h"

namespace verbadraft {

class ChunkedOutput {
 public:
  // A group code not known to the writer of a line: read from the line where it is a
  // group-code line.
  static constexpr int kReadHere = -1000001;

  // fields, when given, sees the groups it follows and rewrites the text fields of translated
  // paragraph texts.
  ChunkedOutput(FileWriter& out, const DrawingHeader& header, TextFields* fields = nullptr);

  // The next line of the drawing (code and value lines in turn) and the group code of its group
  // as the writer knows it.
  void WriteLine(std::string_view bytes, int code = kReadHere);
  // A line that is ASCII text, written as its bytes where nothing is to be done with it (most
  // lines); false, and nothing written, when it holds anything else: the caller encodes it and
  // writes it with WriteLine.
  bool WriteAsciiLine(std::u16string_view line, int code);
  // After the last line.
  void Finish();

 private:
  // The group code a code line holds. A writer's code stands where it can change nothing here;
  // any other is read again from the line as the drawing has it (a code line padded with NUL
  // bytes holds none).
  template <class Char>
  int CodeOf(std::basic_string_view<Char> line, int given) const;
  // Whether a value line of the current group changes nothing that follows and is written as
  // it is.
  bool PassesStraight() const;
  template <class Char>
  void Follow(std::basic_string_view<Char> line);
  void Copy(std::string_view line);
  void Value(int code, const std::string& code_line, std::string_view line);
  void Field(int code, const std::string& code_line, std::string_view line);
  void FlushField();
  void Cut(const std::string& code_line, char chunk_digit, std::size_t size);
  void FollowTable(int code, std::string_view line);

  FileWriter& out_;
  const int ver_;
  const CodePage& ansi_;
  TextFields* fields_;
  bool code_position_ = true, code_written_ = false;
  int code_ = -1;
  std::string code_line_;
  bool in_mtext_ = false;
  bool in_table_ = false, table_cells_ = false, in_value_ = false;
  bool holding_ = false;
  std::vector<TextFields::Group> held_;
  std::u16string text_;
  std::string bytes_, ascii_;
};

}  // namespace verbadraft
