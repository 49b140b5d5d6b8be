#include "roundtrip/chunking.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "codec/codec.h"
#include "roundtrip/group_code_lines.h"
#include "roundtrip/scanner.h"
#include "roundtrip/text_fields.h"

namespace verbadraft {

namespace {

constexpr std::size_t kChunk = 254;
constexpr std::size_t kCellChunk = 250;

template <class Char>
bool StartsWithAcdb(std::basic_string_view<Char> line) {
  if (line.size() < 4 || (line[0] != Char('a') && line[0] != Char('A'))) return false;
  const char* want = "acdb";
  for (int i = 0; i < 4; ++i)  // a letter in either case, nothing else
    if ((static_cast<std::make_unsigned_t<Char>>(line[i]) | 0x20u) !=
        static_cast<unsigned>(want[i]))
      return false;
  return true;
}

// The group codes whose values change what is done with later lines: object names, the chunked
// values, the subclass and cell markers, and the groups the text fields follow.
constexpr bool Matters(int code) {
  switch (code) {
    case 0:
    case 1:
    case 3:
    case 5:
    case 8:
    case 100:
    case 102:
    case 301:
    case 304:
    case 309:
    case 350:
    case 360:
      return true;
    default:
      return code < 0;
  }
}

// Where a chunk of r that would end at n ends so as not to cut a code in two: before the
// backslash of a "\U+XXXX" or "\M+NXXXX" escape, or of any other backslash code, that
// reaches past n. Readers that decode each chunk on its own (ezdxf's recover mode, for one)
// would show the halves of a cut escape as text.
std::size_t BeforeCutCode(std::u16string_view r, std::size_t n) {
  if (n >= r.size()) return n;
  // The last backslash before n within the longest escape, and the run of backslashes it ends:
  // pairs are escaped backslashes, an odd one out starts a code.
  std::size_t last = n;
  for (std::size_t back = 1; back <= 7 && back <= n; ++back)
    if (r[n - back] == u'\\') {
      last = n - back;
      break;
    }
  if (last == n) return n;
  std::size_t run = 1;
  while (run <= last && r[last - run] == u'\\') ++run;
  if (run % 2 == 0) return n;
  std::size_t length = 2;
  if (last + 2 < r.size() && r[last + 2] == u'+') {
    const char16_t kind = r[last + 1];
    if (kind == u'U' || kind == u'u') length = 7;
    if (kind == u'M' || kind == u'm') length = 8;
  }
  return last + length > n && last > 0 ? last : n;
}

}  // namespace

ChunkedOutput::ChunkedOutput(FileWriter& out, const DrawingHeader& header, TextFields* fields)
    : out_(out), ver_(header.version), ansi_(*header.ansi), fields_(fields) {}

template <class Char>
int ChunkedOutput::CodeOf(std::basic_string_view<Char> line, int given) const {
  return Matters(given) ? GroupCode(line) : given;
}

bool ChunkedOutput::PassesStraight() const {
  if (holding_ || code_ == 0 || code_ == 1 || code_ == 3) return false;
  if (fields_ != nullptr && fields_->Follows()) return false;
  if (in_table_ && code_ == 100) return false;
  if (table_cells_ && code_ == 301) return false;
  if (in_value_ && (code_ == 304 || code_ == 309)) return false;
  return true;
}

// A value line that passes straight on may still end a paragraph text's subclass.
template <class Char>
void ChunkedOutput::Follow(std::basic_string_view<Char> line) {
  if (StartsWithAcdb(line)) in_mtext_ = IsLine(line, "AcDbMText");
}

void ChunkedOutput::WriteLine(std::string_view line, int code) {
  if (code_position_) {
    code_position_ = false;
    code_ = CodeOf(line, code);
    code_written_ = !holding_ && code_ != 1 && code_ != 3;
    // A code line is kept while its value decides what it becomes, and an object name's for the
    // object held.
    if (!code_written_ || code_ == 0) code_line_.assign(line);
    if (code_written_) Copy(line);
    return;
  }
  code_position_ = true;
  if (fields_ == nullptr) {
    Value(code_, code_line_, line);
  } else {
    Field(code_, code_line_, line);
  }
}

bool ChunkedOutput::WriteAsciiLine(std::u16string_view line, int code) {
  bool straight;
  int line_code = code;
  if (code_position_) {
    line_code = CodeOf(line, code);
    straight = !holding_ && line_code != 0 && line_code != 1 && line_code != 3;
  } else {
    straight = PassesStraight();
  }
  if (straight) {
    if (!out_.WriteAsciiLine(line)) return false;
    if (code_position_) {
      code_ = line_code;
      code_written_ = true;
    } else {
      Follow(line);
    }
    code_position_ = !code_position_;
    return true;
  }
  // The rest as bytes, the way every line goes.
  std::string& ascii = ascii_;
  ascii.resize(line.size());
  char16_t any = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    any |= line[i];
    ascii[i] = static_cast<char>(line[i]);
  }
  if (any >= 0x80) return false;
  WriteLine(ascii, code);
  return true;
}

void ChunkedOutput::Finish() {
  if (holding_) FlushField();
  // A drawing that ends on a group-code line keeps it.
  if (!code_position_ && !code_written_) out_.WriteLine(code_line_);
}

void ChunkedOutput::Copy(std::string_view line) {
  if (IsUtf8Version(ver_)) {
    bool plain = true;
    for (char c : line)
      if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
        plain = false;
        break;
      }
    if (!plain) {
      text_.clear();
      DecodificarAppend(line, ver_, ansi_, text_);
      bytes_.clear();
      CodificarAppend(text_, ver_, ansi_, bytes_);
      out_.WriteLine(bytes_);
      return;
    }
  }
  // Single-byte pages read and write every byte as itself; double-byte text came from our
  // own merge pass and is well formed.
  out_.WriteLine(line);
}

// A paragraph text's chunk that extraction held back comes back empty, its text in the code-1
// value, which is cut afresh: the empty chunk is left out. (A chunk of spaces of a text not
// extracted is no empty line.) A paragraph text's code-1 value longer than 254 characters is
// cut into code-3 chunks, and a table cell's text longer than 250 characters into code-2
// chunks, as tables store them; other code-3 values of nothing but spaces come back empty.
void ChunkedOutput::Value(int code, const std::string& code_line, std::string_view line) {
  Follow(line);
  FollowTable(code, line);
  if (code == 3 && in_mtext_ && line.empty()) return;
  if (code == 3) {
    if (fields_ != nullptr) fields_->TextStarts(out_.offset());
    out_.WriteLine(code_line);
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      // The text fields read the paragraph's text back as written: this one no longer reads so.
      if (fields_ != nullptr && !line.empty()) fields_->TextChanged();
      out_.WriteLine("");
    } else {
      Copy(line);
    }
    return;
  }
  if (code == 1 && fields_ != nullptr) fields_->TextStarts(out_.offset());
  // A value of fewer bytes than a chunk's characters is no longer than a chunk.
  if (code == 1 && in_mtext_ && line.size() >= kChunk) {
    text_.clear();
    DecodificarAppend(line, ver_, ansi_, text_);
    if (text_.size() > kChunk && text_.find(u"OPEN:") == std::u16string::npos) {
      Cut(code_line, '3', kChunk);
      return;
    }
  }
  if (code == 1 && table_cells_ && !in_value_ && line.size() >= kCellChunk) {
    text_.clear();
    DecodificarAppend(line, ver_, ansi_, text_);
    if (text_.size() > kCellChunk) {
      Cut(code_line, '2', kCellChunk);
      return;
    }
  }
  if (code == 1) out_.WriteLine(code_line);
  Copy(line);
}

// With text fields: the groups they follow are shown to them, and a FIELD object that may be one
// of theirs is held whole and written as they make it.
void ChunkedOutput::Field(int code, const std::string& code_line, std::string_view line) {
  if (code == 0 && holding_) {
    FlushField();
    Copy(code_line);
  }
  if (code == 0) holding_ = TextFields::Holds(line) && fields_->Awaits();
  if (code == 0 || fields_->Follows()) fields_->See(code, line);
  if (!holding_) return Value(code, code_line, line);
  held_.push_back({code_line, std::string(line), code});
}

void ChunkedOutput::FlushField() {
  fields_->Rewrite(held_);
  holding_ = false;
  // The object's name line went out before it was known to be held.
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const TextFields::Group& g = held_[i];
    if (i > 0 && g.code != 1 && g.code != 3) Copy(g.code_line);
    Value(g.code, g.code_line, g.value);
  }
  held_.clear();
}

// Writes text_ as chunks of the given size under the chunk code, the rest under code 1.
void ChunkedOutput::Cut(const std::string& code_line, char chunk_digit, std::size_t size) {
  std::string chunk_code = code_line;
  chunk_code[chunk_code.rfind('1')] = chunk_digit;
  std::u16string_view r(text_);
  while (r.size() >= size) {
    // A character above U+FFFF is never cut in two: its halves would each be lost.
    std::size_t n = size;
    if (r.size() > n && r[n - 1] >= 0xD800 && r[n - 1] <= 0xDBFF && r[n] >= 0xDC00 &&
        r[n] <= 0xDFFF)
      --n;
    n = BeforeCutCode(r, n);
    out_.WriteLine(chunk_code);
    bytes_.clear();
    CodificarAppend(r.substr(0, n), ver_, ansi_, bytes_);
    out_.WriteLine(bytes_);
    r.remove_prefix(n);
  }
  out_.WriteLine(code_line);
  bytes_.clear();
  CodificarAppend(r, ver_, ansi_, bytes_);
  out_.WriteLine(bytes_);
}

// A table lists the text of each cell as code 1 after its AcDbTable marker; inside a cell
// value (CELL_VALUE to ACVALUE_END) code 1 is a value of its own, which is left whole.
void ChunkedOutput::FollowTable(int code, std::string_view line) {
  if (code == 0) {
    in_table_ = line == "ACAD_TABLE";
    table_cells_ = in_value_ = false;
  } else if (in_table_ && code == 100 && line == "AcDbTable") {
    table_cells_ = true;
  } else if (table_cells_ && code == 301 && line == "CELL_VALUE") {
    in_value_ = true;
  } else if (in_value_ && (code == 304 || code == 309)) {
    in_value_ = false;
  }
}

}  // namespace verbadraft
