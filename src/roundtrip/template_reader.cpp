#include "roundtrip/template_reader.h"

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/scanner.h"

namespace verbadraft {

namespace {

constexpr int kNoCode = -1000000;

// The group code a trans2 line holds, read as the drawing's group-code lines are; kNoCode when
// it holds none. NUL characters are passed over: extraction keeps them in their lines, and a
// drawing may pad a group code with them.
int GroupCodeOf(std::u16string_view line) {
  // Nearly every line is a plain group code, read where it lies; the rest (NUL characters, a
  // code of -1, no code at all) goes the long way.
  if (line.size() <= 17) {
    const int code = GroupCode(line);
    if (code != -1) return code;
  }
  std::string bytes;
  for (char16_t c : line) {
    if (c == 0) continue;
    if (c >= 0x80 || bytes.size() > 16) return kNoCode;
    bytes.push_back(static_cast<char>(c));
  }
  const int code = GroupCode(bytes);
  if (code != -1) return code;
  // GroupCode gives -1 for no code too.
  std::string_view t(bytes);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t == "-1" ? -1 : kNoCode;
}

bool IsValue(std::u16string_view line, std::u16string_view want) {
  while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
  return line == want;
}

std::string Quote(std::u16string_view line) {
  constexpr std::size_t kMax = 40;
  std::string quoted = "\"";
  utf8::EncodeAppend(line.substr(0, kMax), quoted);
  quoted += line.size() > kMax ? "...\"" : "\"";
  return quoted;
}

}  // namespace

void RefuseTemplateWithoutMark(const std::string& path) {
  if (ByteLineReader(path).Peek(2) != "\xFF\xFE")
    throw Error(
        "The trans2 file is not the UTF-16 text that extraction wrote (it does not begin with "
        "the byte-order mark FF FE); it was saved again in another encoding or damaged",
        path, 1);
}

TemplateReader::TemplateReader(const std::string& path) : in_(path) {
  RefuseTemplateWithoutMark(path);
}

bool TemplateReader::Next(std::u16string_view& line) {
  if (!in_.Next(line)) {
    CheckEnd();
    return false;
  }
  if (after_eof_) {
    tail_ += (line == u" " ? 0 : line.size()) + 1;  // " " stands for an empty drawing line
    if (tail_ > kTailAfterEof)
      throw Error("More than 4 KB follow the drawing's EOF group in the trans2 file", path(),
                  line_number());
    return true;
  }
  if (code_position_) {
    code_ = GroupCodeOf(line);
    section_closed_ = false;
    if (code_ == kNoCode)
      throw Error("A group code belongs on this line of the trans2 file, but it holds " +
                      Quote(line) + ": lines of the file are missing or were added",
                  path(), line_number());
  } else if (code_ == 0) {
    after_eof_ = IsValue(line, u"EOF");
    section_closed_ = IsValue(line, u"ENDSEC");
  }
  code_position_ = !code_position_;
  return true;
}

void TemplateReader::CheckEnd() const {
  if (after_eof_ || (code_position_ && section_closed_)) return;
  throw Error(
      "The trans2 file ends before the drawing does (it has no EOF group at its end); it was "
      "cut short or lost lines",
      in_.path(), in_.line_number());
}

}  // namespace verbadraft
