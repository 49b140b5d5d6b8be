// The header scan, the group-code numbers and the refusal of files that are no text drawing;
// the main scan itself is in main_scan.cpp.
#include "roundtrip/scanner.h"

#include <cstring>
#include <filesystem>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/group_code_lines.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

// How much of a drawing's beginning tells what kind of file it is.
constexpr std::size_t kHeadSize = 4096;

bool AllDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Whether a line is the group code 0, whatever its padding.
template <class Char>
bool IsCode0(std::basic_string_view<Char> line) {
  std::size_t i = 0, n = line.size();
  while (i < n && line[i] == Char(' ')) ++i;
  while (n > i && (line[n - 1] == Char(' ') || line[n - 1] == Char('\t'))) --n;
  return n == i + 1 && line[i] == Char('0');
}

std::u16string TextOf(std::string_view l) {  // header values are ASCII
  return std::u16string(l.begin(), l.end());
}
std::u16string TextOf(std::u16string_view l) { return std::u16string(l); }

template <class Reader, class Char>
DrawingHeader ScanHeaderLines(Reader& in) {
  DrawingHeader header;
  header.ansi = CodePage::SystemAnsi();
  bool page_found = false, header_done = false, after_code_0 = false;
  std::basic_string_view<Char> line;
  while (in.Next(line)) {
    // Nothing after the drawing's end belongs to it (and may be anything, of any size).
    if (after_code_0 && IsLine(line, "EOF")) break;
    after_code_0 = IsCode0(line);
    if (IsLine(line, "ENDSEC")) header_done = true;
    if (IsLine(line, "$ACADVER")) {
      std::basic_string_view<Char> value;
      if (!in.Next(value) || !in.Next(value))
        throw Error("The drawing ends right after $ACADVER", in.path(), in.line_number());
      try {
        header.version = ParseVersion(TextOf(value));
      } catch (const Error& e) {
        throw e.At(in.path(), in.line_number());
      }
      after_code_0 = false;
    } else if (!header_done && !page_found && IsLine(line, "$DWGCODEPAGE")) {
      std::basic_string_view<Char> value;
      if (in.Next(value) && in.Next(value)) {
        header.ansi = CodePage::ForDwgCodePage(utf8::Encode(TextOf(value)));
        page_found = true;
      }
      after_code_0 = false;
    }
    if (header.version != 0 && (page_found || header_done)) break;
  }
  return header;
}

constexpr const char* kLoneCr =
    "The file's lines end with a lone CR (carriage return), which ends no line of a DXF drawing; "
    "save it with CR LF or LF line ends";

// Refuses a file whose first lines are no tag stream: every other line from the first holds a
// group code, up to the drawing's end or to the last whole line of the bytes looked at. A NUL
// byte among them (nul; npos for none) is a byte of its value when it stands in a value line or
// after the drawing's 0/EOF, kept as a NUL further down the drawing is (and a rebuild with
// shorter texts may bring it this near the start); anywhere else the file is binary data.
void RefuseNoGroupCodes(const std::string_view all, bool whole_file, std::size_t nul,
                        const std::string& path) {
  std::string_view head = all;
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.remove_prefix(3);  // a UTF-8 byte-order mark
  // A line that breaks the tag stream at or before the NUL's line: the file is binary data.
  auto refuse_binary = [&](std::size_t line_start) {
    if (nul != std::string_view::npos && nul >= line_start)
      throw Error("The file is not a text DXF drawing (it holds binary data)", path);
  };
  std::uint64_t number = 0;
  bool code_position = true, after_code_0 = false;
  while (!head.empty()) {
    const std::size_t start = all.size() - head.size();
    const std::size_t lf = head.find('\n');
    if (lf == std::string_view::npos && !whole_file) {  // the line goes on beyond
      if (code_position) refuse_binary(start);
      break;
    }
    std::string_view line = head.substr(0, lf);
    head.remove_prefix(lf == std::string_view::npos ? head.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (code_position) {
      if (!IsGroupCodeLine(line)) {
        refuse_binary(start);
        if (line.find('\r') != std::string_view::npos) throw Error(kLoneCr, path);
        throw Error(
            "The file is not a DXF drawing: a group code (a whole number) belongs on "
            "this line",
            path, number);
      }
      after_code_0 = GroupCode(line) == 0;
    } else if (after_code_0 && line == "EOF") {
      return;  // what follows the drawing is no part of it
    }
    code_position = !code_position;
  }
  if (number == 0) {
    if (head.find('\r') != std::string_view::npos) throw Error(kLoneCr, path);
    if (whole_file) throw Error("The file is not a DXF drawing: it holds no group code", path);
    throw Error("The file is not a DXF drawing: its first " + std::to_string(head.size()) +
                    " bytes hold no line end",
                path);
  }
}

}  // namespace

namespace {

// A group-code line of bytes or of UTF-16 units as a number, read where it lies.
template <class Char>
int GroupCodeOf(std::basic_string_view<Char> line) {
  std::size_t i = 0, n = line.size();
  while (i < n && line[i] == Char(' ')) ++i;
  while (n > i && (line[n - 1] == Char(' ') || line[n - 1] == Char('\t'))) --n;
  bool negative = false;
  if (i < n && line[i] == Char('-')) negative = true, ++i;
  if (i == n || n - i > 6) return -1;
  int code = 0;
  for (; i < n; ++i) {
    if (line[i] < Char('0') || line[i] > Char('9')) return -1;
    code = code * 10 + (line[i] - Char('0'));
  }
  return negative ? -code : code;
}

}  // namespace

void ScanSink::Trans2Lines(std::u16string_view lines) {
  for (std::size_t at; (at = lines.find(u'\n')) != std::u16string_view::npos;) {
    Trans2Line(lines.substr(0, at - 1));  // without its CR LF
    lines.remove_prefix(at + 1);
  }
}

int GroupCode(std::string_view line) { return GroupCodeOf(line); }

int GroupCode(std::u16string_view line) { return GroupCodeOf(line); }

int ParseVersion(std::u16string_view value) {
  // A version is ASCII ("AC1021"). Other characters before the number would not survive a
  // rebuild as the same bytes, and the rebuilt drawing's version could no longer be read.
  for (char16_t c : value.substr(0, 2))
    if (c >= 0x80)
      throw Error("The drawing version \"" + utf8::Encode(value) + "\" is not a number");
  std::u16string_view s = value.size() > 2 ? value.substr(2, 9) : std::u16string_view();
  std::u16string_view t = TrimBlanks(s);
  auto number = [](std::u16string_view d) {
    int v = 0;
    for (char16_t c : d) v = v * 10 + (c - u'0');
    return v;
  };
  if (AllDigits(t)) return number(t);
  std::size_t dot = t.find(u'.');
  if (dot != std::u16string_view::npos && AllDigits(t.substr(0, dot)) &&
      (dot + 1 == t.size() || AllDigits(t.substr(dot + 1))))
    return number(t.substr(0, dot));
  throw Error("The drawing version \"" + utf8::Encode(value) + "\" is not a number");
}

DrawingHeader ScanHeader(ByteLineReader& in) { return ScanHeaderLines<ByteLineReader, char>(in); }

DrawingHeader ScanHeader(Utf16LineReader& in) {
  return ScanHeaderLines<Utf16LineReader, char16_t>(in);
}

void RefuseNonTextDrawing(const std::string& path) {
  std::error_code ec;
  auto p = PathOf(path);
  if (!std::filesystem::exists(p, ec)) throw Error("The file does not exist", path);
  if (!std::filesystem::is_regular_file(p, ec)) throw Error("The path is not a file", path);
  if (std::filesystem::file_size(p, ec) == 0) throw Error("The file is empty", path);
  ByteLineReader in(path);
  std::string head = in.Peek(kHeadSize);
  if (head.rfind("AutoCAD Binary DXF", 0) == 0)
    throw Error("The drawing is a binary DXF file; save it as text DXF (ASCII) first", path);
  const std::size_t nul = head.find('\0');
  if (nul != std::string::npos && head.size() >= 6 && head.rfind("AC10", 0) == 0)
    throw Error("The file is a DWG drawing; save it as text DXF first", path);
  RefuseNoGroupCodes(head, head.size() < kHeadSize, nul, path);
}

std::u16string IdentifierToken(std::uint32_t id) {
  if (id > 999999)
    throw Error(
        "The drawing has more than 999,999 text segments, more than identifiers can number");
  char16_t token[10] = {u'#', u'#', 0, 0, 0, 0, 0, 0, u'#', u'#'};
  for (int k = 7; k >= 2; --k, id /= 10) token[k] = static_cast<char16_t>(u'0' + id % 10);
  return std::u16string(token, 10);
}

}  // namespace verbadraft
