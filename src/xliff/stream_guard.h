// The bytes of an XLIFF file on their way to the XML parser. A translation file comes from
// outside; what would cost the parser time or memory out of all proportion is refused or left
// out here, before the parser sees it:
// - a document type declaration, which XLIFF needs none of, and with it every entity;
// - an element with more than 1,000 attributes, an attribute value of more than 64 KB;
// - comments and processing instructions (but the XML declaration), which carry nothing for
//   the rebuild and which the parser would otherwise keep in memory, one node each, when they
//   come in a row;
// - white space outside the root element.
// Files in UTF-16 are followed by their code units, all others by their bytes. The guard also
// serves TMX files, whose own document type line ("<!DOCTYPE tmx SYSTEM "tmx14.dtd">") is left
// out unread; one with an internal subset, where entities are declared, is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

namespace verbadraft::xliff {

class StreamGuard {
 public:
  enum class Document { kXliff, kTmx };
  explicit StreamGuard(Document document = Document::kXliff) : document_(document) {}

  static constexpr int kMaxAttributes = 1000;
  static constexpr std::uint64_t kMaxAttributeValue = 64 * 1024;  // bytes

  // For a reader of units' sources and targets alone (an earlier translation read into the
  // memory): the <note>, <context-group> and <alt-trans> elements, with all they hold, are left
  // out too, most of the bytes of an extracted file (in UTF-8 and one-byte encodings), but for
  // their line ends. Their bytes are guarded all the same. Set before the first bytes.
  void LeaveOutNotes() { leave_out_notes_ = true; }

  // Appends to out what the parser may see of the next bytes of the file; false once the file
  // is refused (cause() and line() then say why and where).
  bool Filter(std::string_view in, std::string& out);
  const std::string& cause() const { return cause_; }
  std::uint64_t line() const { return line_; }
  // The file's line for a line of what the parser saw, which lacks the line ends left out.
  // Lines asked for never go back.
  std::uint64_t FileLine(std::uint64_t parser_line);

 private:
  enum class State {
    kContent,
    kOpen,
    kBang,
    kBangDash,
    kComment,
    kPi,
    kCdata,
    kTag,
    kQuote,
    kDoctype
  };
  void Unit(char32_t c, std::string_view bytes, std::string& out);
  void Run(std::string_view run, std::string& out);
  std::size_t Step(std::string_view in, std::size_t i, std::string& out);
  std::size_t Tag(std::string_view in, std::size_t i, std::string& out);
  bool LeftOutName(std::string_view in, std::size_t i) const;
  void Emit(std::string_view bytes, char32_t c, std::string& out);
  void Drop(char32_t c, std::uint64_t count = 1);
  void Refuse(std::string cause);
  // "The XLIFF file" or "The TMX file", as the messages begin.
  std::string The() const;

  bool leave_out_notes_ = false;
  bool leaving_ = false;           // inside an element left out
  std::uint64_t leave_depth_ = 0;  // the depth it stands at
  std::string left_out_;           // what a step left out
  int width_ = 0;                  // 1, or 2 for UTF-16; 0 before the first bytes
  bool big_endian_ = false;
  int utf8_mark_ = 0;  // bytes of a UTF-8 byte-order mark still to come
  std::string carry_;  // half a UTF-16 code unit
  State state_ = State::kContent;
  std::string pending_;   // "<", "<!", "<!-": kept back until it is known what they open
  bool started_ = false;  // anything but a byte-order mark went out
  bool keep_pi_ = false;  // the XML declaration
  bool end_tag_ = false;
  char32_t quote_ = 0, last_in_tag_ = 0;
  char32_t p1_ = 0, p2_ = 0;  // the two units before this one
  int attributes_ = 0;
  std::uint64_t value_size_ = 0;
  std::uint64_t depth_ = 0;
  std::uint64_t line_ = 1;      // of the file
  std::uint64_t out_line_ = 1;  // of what the parser sees
  std::uint64_t dropped_ = 0;   // line ends left out so far
  // Where line ends were left out: the parser's line and the line ends left out up to there.
  std::deque<std::pair<std::uint64_t, std::uint64_t>> marks_;
  std::uint64_t base_ = 0;
  std::string cause_;
  Document document_;
  char32_t doctype_quote_ = 0;
};

// A file read through a guard in blocks and handed to libxml2's reader as much as it asks for.
class GuardedInput {
 public:
  // libxml2's read callback: bytes into buffer, 0 at the file's end, -1 on a read error or
  // when the guard refuses what it read (its cause says why).
  int Read(std::FILE* file, StreamGuard& guard, char* buffer, int len);

 private:
  std::string raw_, ready_;  // bytes read, and those let through not yet taken by the parser
  std::size_t ready_at_ = 0;
};

}  // namespace verbadraft::xliff
