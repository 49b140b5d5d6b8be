#include "roundtrip/chunking.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "codec/codec.h"
#include "roundtrip/scanner.h"
#include "roundtrip/text_fields.h"

namespace verbadraft {

namespace {

constexpr std::size_t kChunk = 254;
constexpr std::size_t kCellChunk = 250;

bool StartsWithAcdb(std::string_view line) {
  if (line.size() < 4 || (line[0] != 'a' && line[0] != 'A')) return false;
  const char* want = "acdb";
  for (int i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != want[i]) return false;
  return true;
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

// The chunking pass: the intermediate file into the rebuilt drawing. A paragraph text's code-1
// value longer than 254 characters is cut into code-3 chunks, and a table cell's text longer
// than 250 characters into code-2 chunks, as tables store them; the empty chunks a paragraph
// text's extraction held back are left out, and other code-3 values of nothing but spaces come
// back empty; every other line is written as it was.
class Chunking {
 public:
  Chunking(ByteLineReader& in, FileWriter& out, const DrawingHeader& header, TextFields* fields)
      : in_(in), out_(out), ver_(header.version), ansi_(*header.ansi), fields_(fields) {}

  void Run() {
    std::string_view line;
    bool code_position = true, code_written = false;
    std::string code_line;
    int code = -1;
    std::uint64_t value_offset = 0;
    while (in_.Next(line)) {
      try {
        if (code_position) {
          code_line.assign(line);
          code = GroupCode(line);
          value_offset = in_.offset();
          code_written = !holding_ && code != 1 && code != 3;
          if (code_written) Copy(line);
        } else if (fields_ == nullptr) {
          Value(code, code_line, line);
        } else {
          Field(code, code_line, line, value_offset, code_written);
        }
      } catch (const Error& e) {
        throw e.At(in_.path(), in_.line_number());
      }
      code_position = !code_position;
    }
    if (holding_) FlushField();
    // A drawing that ends on a group-code line keeps it.
    if (!code_position && !code_written) out_.WriteLine(code_line);
  }

 private:
  void Copy(std::string_view line) {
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

  void Value(int code, const std::string& code_line, std::string_view line) {
    if (StartsWithAcdb(line)) in_mtext_ = line == "AcDbMText";
    FollowTable(code, line);
    // A paragraph text's chunk that extraction held back comes back empty, its text in the
    // code-1 value, which is cut afresh: the empty chunk is left out. (A chunk of spaces of a
    // text not extracted is no empty line.)
    if (code == 3 && in_mtext_ && line.empty()) return;
    if (code == 3) {
      out_.WriteLine(code_line);
      if (line.find_first_not_of(' ') == std::string_view::npos) {
        out_.WriteLine("");
      } else {
        Copy(line);
      }
      return;
    }
    if (code == 1 && in_mtext_) {
      text_.clear();
      DecodificarAppend(line, ver_, ansi_, text_);
      if (text_.size() > kChunk && text_.find(u"OPEN:") == std::u16string::npos) {
        Cut(code_line, '3', kChunk);
        return;
      }
    }
    if (code == 1 && table_cells_ && !in_value_) {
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

  // With text fields: every group is shown to them, and a FIELD object is held whole and
  // written as they make it.
  void Field(int code, const std::string& code_line, std::string_view line,
             std::uint64_t value_offset, bool code_written) {
    if (code == 0 && holding_) {
      FlushField();
      if (!code_written) Copy(code_line);
    }
    if (code == 0) holding_ = TextFields::Holds(line);
    fields_->See(code, line, value_offset);
    if (!holding_) return Value(code, code_line, line);
    held_.push_back({code_line, std::string(line), code});
  }

  void FlushField() {
    fields_->Rewrite(held_);
    // The object's name line went out before it was known to be held.
    for (std::size_t i = 0; i < held_.size(); ++i) {
      const TextFields::Group& g = held_[i];
      if (i > 0 && g.code != 1 && g.code != 3) Copy(g.code_line);
      Value(g.code, g.code_line, g.value);
    }
    held_.clear();
    holding_ = false;
  }

  // Writes text_ as chunks of the given size under the chunk code, the rest under code 1.
  void Cut(const std::string& code_line, char chunk_digit, std::size_t size) {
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
  void FollowTable(int code, std::string_view line) {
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

  ByteLineReader& in_;
  FileWriter& out_;
  const int ver_;
  const CodePage& ansi_;
  bool in_mtext_ = false;
  bool in_table_ = false, table_cells_ = false, in_value_ = false;
  TextFields* fields_;
  bool holding_ = false;
  std::vector<TextFields::Group> held_;
  std::u16string text_;
  std::string bytes_;
};

}  // namespace

void ChunkValues(ByteLineReader& in, FileWriter& out, const DrawingHeader& header,
                 TextFields* fields) {
  Chunking(in, out, header, fields).Run();
}

}  // namespace verbadraft
