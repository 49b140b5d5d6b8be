// The trans2 file as the merge pass reads it: the template of a whole drawing, checked line by
// line as it is read, so that a damaged file ends the rebuild with its cause instead of giving
// a drawing with shifted group codes or no end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

// Throws Error when the file does not begin with the UTF-16LE byte-order mark FF FE that
// extraction writes (a file saved again in another encoding).
void RefuseTemplateWithoutMark(const std::string& path);

class TemplateReader {
 public:
  // Throws Error as RefuseTemplateWithoutMark does.
  explicit TemplateReader(const std::string& path);

  // The next line, as Utf16LineReader::Next. Throws Error, with the line, where a group-code
  // position holds no group code, where the drawing ends without its EOF group (or a closing
  // ENDSEC, for drawings written without EOF), or where more than kTailAfterEof follows EOF
  // (counted as the characters of its lines and one line end each).
  bool Next(std::u16string_view& line);
  std::uint64_t line_number() const { return in_.line_number(); }
  // The group code of the line just read when it was a value line; -1 for a code line.
  int value_code() const { return code_position_ && !after_eof_ ? code_ : -1; }
  // The group code of the group the line just read belongs to (its code line or its value
  // line); kUnread after the drawing's EOF, where lines are no groups.
  static constexpr int kUnread = -1000001;
  int group_code() const { return after_eof_ ? kUnread : code_; }
  const std::string& path() const { return in_.path(); }
  std::uint64_t bytes_read() const { return in_.bytes_read(); }

 private:
  void CheckEnd() const;
  Utf16LineReader in_;
  bool code_position_ = true;
  int code_ = -1;                // the group code of the current group
  bool section_closed_ = false;  // the last whole group was 0/ENDSEC
  bool after_eof_ = false;
  std::size_t tail_ = 0;
};

}  // namespace verbadraft
