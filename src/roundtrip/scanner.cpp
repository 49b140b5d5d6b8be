#include "roundtrip/scanner.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <type_traits>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/annotations.h"
#include "roundtrip/copies.h"
#include "roundtrip/segmentation.h"
#include "roundtrip/streams.h"
#include "roundtrip/value_guard.h"

namespace verbadraft {

namespace {

// How much of a drawing's beginning tells what kind of file it is.
constexpr std::size_t kHeadSize = 4096;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Whether a line, of bytes or of UTF-16 units, is exactly this ASCII marker. The header scan
// may read a whole drawing that declares no version, so lines are compared where they lie.
template <class Char>
bool IsLine(std::basic_string_view<Char> line, std::string_view marker) {
  if (line.size() != marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i)
    if (static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(line[i])) !=
        static_cast<unsigned char>(marker[i]))
      return false;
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

// Whether a line holds a group code: a whole number of up to six digits, perhaps negative,
// with blanks around it.
bool IsGroupCodeLine(std::string_view line) {
  std::size_t i = 0, n = line.size();
  while (i < n && line[i] == ' ') ++i;
  while (n > i && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  if (i < n && line[i] == '-') ++i;
  if (i == n || n - i > 6) return false;
  for (; i < n; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  return true;
}

// Whether a group-code line holds a group code as the rebuild reads it back from the trans2
// file: NUL bytes left out, at most 16 ASCII characters, a whole number with blanks around it.
bool HoldsGroupCode(std::string_view line) {
  std::string bytes;
  for (char c : line) {
    if (c == '\0') continue;
    if (static_cast<unsigned char>(c) >= 0x80 || bytes.size() > 16) return false;
    bytes.push_back(c);
  }
  return IsGroupCodeLine(bytes);
}

constexpr const char* kLoneCr =
    "The file's lines end with a lone CR (carriage return), which ends no line of a DXF drawing; "
    "save it with CR LF or LF line ends";

// Refuses a file whose first lines are no tag stream: every other line from the first holds a
// group code, up to the drawing's end or to the last whole line of the bytes looked at.
void RefuseNoGroupCodes(std::string_view head, bool whole_file, const std::string& path) {
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.remove_prefix(3);  // a UTF-8 byte-order mark
  std::uint64_t number = 0;
  bool code_position = true, after_code_0 = false;
  while (!head.empty()) {
    const std::size_t lf = head.find('\n');
    if (lf == std::string_view::npos && !whole_file) break;  // the line goes on beyond
    std::string_view line = head.substr(0, lf);
    head.remove_prefix(lf == std::string_view::npos ? head.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (code_position) {
      if (!IsGroupCodeLine(line)) {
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

int GroupCode(std::string_view line) {
  std::size_t i = 0, n = line.size();
  while (i < n && line[i] == ' ') ++i;
  while (n > i && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  bool negative = false;
  if (i < n && line[i] == '-') negative = true, ++i;
  if (i == n || n - i > 6) return -1;
  int code = 0;
  for (; i < n; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    code = code * 10 + (line[i] - '0');
  }
  return negative ? -code : code;
}

int ParseVersion(std::u16string_view value) {
  // A version is ASCII ("AC1021"). Other characters before the number would not survive a
  // rebuild as the same bytes, and the rebuilt drawing's version could no longer be read.
  for (char16_t c : value.substr(0, 2))
    if (c >= 0x80)
      throw Error("The drawing version \"" + utf8::Encode(value) + "\" is not a number");
  std::u16string_view s = value.size() > 2 ? value.substr(2, 9) : std::u16string_view();
  std::u16string_view t = Trim(s);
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
  bool binary = head.find('\0') != std::string::npos;
  if (binary && head.size() >= 6 && head.rfind("AC10", 0) == 0)
    throw Error("The file is a DWG drawing; save it as text DXF first", path);
  if (binary) throw Error("The file is not a text DXF drawing (it holds binary data)", path);
  RefuseNoGroupCodes(head, head.size() < kHeadSize, path);
}

std::u16string IdentifierToken(std::uint32_t id) {
  if (id > 999999)
    throw Error(
        "The drawing has more than 999,999 text segments, more than identifiers can number");
  char16_t token[10] = {u'#', u'#', 0, 0, 0, 0, 0, 0, u'#', u'#'};
  for (int k = 7; k >= 2; --k, id /= 10) token[k] = static_cast<char16_t>(u'0' + id % 10);
  return std::u16string(token, 10);
}

namespace {

// The state of one main scan (the per-drawing state of the extraction run).
class Scan {
  // What the value after the group-code line just read is.
  using Pending = AnnotationTracker::Pending;

 public:
  Scan(ByteLineReader& in, const DrawingHeader& header, Host& host, ScanSink& sink,
       CopyTracker copies)
      : in_(in),
        ver_(header.version),
        ansi_(*header.ansi),
        host_(host),
        sink_(sink),
        want_trans2_(sink.WantsTrans2()),
        want_values_(sink.WantsValues()),
        annotations_(host),
        copies_(std::move(copies)) {}

  void Run() {
    std::string_view line;
    bool code_position = true;
    bool names_setting = false, section_closed = false, ended = false;
    int code = -1;
    while (in_.Next(line)) {
      if (code_position) {
        // The rebuild reads the trans2 file as the template of a whole drawing and refuses it
        // where a group code or the drawing's end is missing; extraction refuses such a drawing
        // already, before the translator works on its pair.
        if (!HoldsGroupCode(line))
          throw Error("The drawing is damaged: a group code (a whole number) belongs on this line",
                      in_.path(), in_.line_number());
        code = GroupCode(line);
        section_closed = false;
        CodeLine(line, code);
        // Header variables are settings, never text: an identifier there could stand where
        // the rebuild reads the drawing's version or code page. The header scan finds those
        // two by their names wherever they stand, so their values stay out of the text even
        // outside a header section.
        if (in_header_ || in_classes_ || names_setting) {
          pending_ = Pending::kNone;
          capture_ = 0;
        }
      } else {
        ValueLine(line);
        names_setting = IsLine(line, "$ACADVER") || IsLine(line, "$DWGCODEPAGE");
        section_closed = code == 0 && line.substr(0, line.find_last_not_of(" \t") + 1) == "ENDSEC";
        if (EndOfDrawing(code, line)) {
          Tail();
          ended = true;
          break;
        }
      }
      code_position = !code_position;
    }
    // A few drawings end with their last section, without EOF.
    if (!ended && !(code_position && section_closed))
      throw Error("The drawing ends before its EOF group: it was cut short or lost lines",
                  in_.path(), in_.line_number());
    ReleaseHeldBack();
    ReleaseValues();
  }

 private:
  // Follows the sections by their groups 0/SECTION, 2/name and 0/ENDSEC; true at the drawing's
  // end, the group 0/EOF.
  bool EndOfDrawing(int code, std::string_view value) {
    if (code == 0) {
      in_header_ = false;  // the header holds no other code-0 group than its 0/ENDSEC
      if (value == "ENDSEC" || value == "SECTION" || value == "EOF") in_classes_ = false;
      section_start_ = value == "SECTION";
      return value == "EOF";
    }
    // The class records name the program's object types (SUN, MLEADERSTYLE...), never text.
    if (code == 2 && section_start_) {
      in_header_ = value == "HEADER";
      in_classes_ = value == "CLASSES";
    }
    section_start_ = false;
    return false;
  }

  // What follows the drawing's end passes through as it is when it is small (an end-of-file
  // byte and a line end, say). A larger tail is left out and told: junk appended to a drawing
  // must not swell the trans2 file, nor be read line by line.
  void Tail() {
    ReleaseHeldBack();
    if (in_.Peek(kTailAfterEof + 1).size() > kTailAfterEof) {
      std::error_code ec;
      const std::uint64_t size = std::filesystem::file_size(PathOf(in_.path()), ec);
      const std::uint64_t end = in_.offset();
      sink_.TailLeftOut(in_.line_number(), !ec && size > end ? size - end : 0);
      return;
    }
    std::string_view line;
    while (in_.Next(line)) PassThrough(line);
  }

  void CodeLine(std::string_view line, int code) {
    PassThrough(line);
    value_code_ = code;
    if (code == 0) {
      ReleaseHeldBack();  // a new object: held-back text never crosses into it
      ReleaseValues();
    }
    pending_ = annotations_.TextAfter(code);
    if (!switch_on_ && !annotations_.active()) return;
    if (pending_ == Pending::kNone && switch_on_) {
      if (code == 1 || code == 4) pending_ = Pending::kValue;
      if (code == 3 && in_mtext_) pending_ = Pending::kChunk;
    }
    if (code == 10 || code == 20 || code == 30) {
      if (host_.Option(Flag::kCoordinates)) capture_ = code;
    }
  }

  void ValueLine(std::string_view line) {
    if (want_values_) Context(line);
    if (value_code_ == 0) object_.assign(line.begin(), line.end());  // names are ASCII
    annotations_.Follow(value_code_, line);
    copies_.Group(value_code_, line);
    if (pending_ == Pending::kValue && copies_.LeavesOut()) pending_ = Pending::kNone;
    const Pending pending = pending_;
    pending_ = Pending::kNone;
    if (pending == Pending::kChunk && !line.empty()) {
      // Chunks are joined as bytes and decoded whole: a chunk may end inside a character.
      held_.append(line);
      held_lines_.push_back({Deferred::kHeld, Decodificar(line, ver_, ansi_)});
      Markers(line);
      return;
    }
    if ((pending == Pending::kValue || pending == Pending::kOverride) &&
        !(line.empty() && held_.empty())) {
      held_.append(line);
      value_.clear();
      DecodificarAppend(held_, ver_, ansi_, value_);
      Extract(pending == Pending::kOverride);
      held_.clear();
      FlushDeferred(/*taken=*/true);
      MarkersOfValue(value_);
      return;
    }
    PassThrough(line);
    if (capture_ != 0) {
      decoded_.clear();
      DecodificarAppend(line, ver_, ansi_, decoded_);
      std::u16string_view first7 = std::u16string_view(decoded_).substr(0, 7);
      if (capture_ == 10) {
        suffix_.assign(1, u'(');
        suffix_ += first7;
      } else if (capture_ == 20) {
        suffix_ += u",";
        suffix_ += first7;
      } else {
        suffix_ += u",";
        suffix_ += first7;
        suffix_ += u")";
      }
      capture_ = 0;
    }
    Markers(line);
  }

  void PassThrough(std::string_view line) {
    if (!want_trans2_ && held_lines_.empty()) return;
    decoded_.clear();
    if (line.empty()) {
      decoded_.assign(1, u' ');
    } else {
      DecodificarAppend(line, ver_, ansi_, decoded_);
    }
    if (!held_lines_.empty()) {
      held_lines_.push_back({Deferred::kPassThrough, decoded_});
    } else {
      sink_.Trans2Line(decoded_);
    }
  }

  // The extraction switch, by the object and subclass markers on value lines.
  void Markers(std::string_view line) {
    if (line == "AcDbText" || line == "TEXT") {
      if (host_.Option(Flag::kDText)) switch_on_ = true;
    } else if (line == "AcDbMText") {
      if (host_.Option(Flag::kMText)) switch_on_ = true;
    } else if (line.rfind("AcDb", 0) == 0) {
      switch_on_ = host_.Option(Flag::kOthers);
    }
    if (line.rfind("AcDb", 0) == 0) in_mtext_ = line == "AcDbMText";
  }

  void MarkersOfValue(std::u16string_view value) {
    if (value.size() > 64) return;  // no marker is that long
    std::string ascii;
    for (char16_t c : value) {
      if (c >= 0x80) return;
      ascii.push_back(static_cast<char>(c));
    }
    Markers(ascii);
  }

  void Extract(bool dimension_text) {
    const ValueKind kind = KindOfValue(object_, value_code_);
    auto shown = [&](std::u16string_view segment) {
      try {
        return ShownForTranslation(Uni(segment, /*keep_line_breaks=*/true), kind);
      } catch (const Error& e) {
        throw e.At(in_.path(), in_.line_number());
      }
    };
    auto offer = [&](std::u16string_view text) {
      const std::uint32_t id = ++last_id_;
      try {
        IdentifierToken(id);
      } catch (const Error& e) {
        throw e.At(in_.path(), in_.line_number());
      }
      sink_.Segment(id, suffix_, text);
      return id;
    };
    auto decode = [&](const std::string& raw) { return Decodificar(raw, ver_, ansi_); };
    copies_.Build(value_, dimension_text, shown, offer, decode, template_);
    if (want_values_) {
      // A cell of a table is told by its row and column, from 1.
      int row = 0, column = 0;
      annotations_.Cell(row, column);
      values_.push_back({template_, row, column});
    }
    if (want_trans2_ || !held_lines_.empty()) {
      if (!held_lines_.empty()) {
        held_lines_.push_back({Deferred::kTemplate, template_});
      } else {
        sink_.Trans2Line(template_);
      }
    }
  }

  // Held-back lines wait here until a code-1 or code-4 value takes their text. Then they are
  // written empty; if the object ends first, they are written as the lines they were.
  void FlushDeferred(bool taken) {
    for (auto& d : held_lines_) {
      if (!want_trans2_) continue;
      if (d.kind == Deferred::kHeld) {
        sink_.Trans2Line(taken ? std::u16string_view() : std::u16string_view(d.text));
      } else {
        sink_.Trans2Line(d.text);
      }
    }
    held_lines_.clear();
  }

  void ReleaseHeldBack() {
    if (held_lines_.empty()) return;
    held_.clear();
    FlushDeferred(/*taken=*/false);
  }

  // Keeps, as raw bytes, the group codes that say where the current object stands.
  void Context(std::string_view line) {
    switch (value_code_) {
      case 0:
        if (line == "SECTION" || line == "ENDSEC") section_.clear();
        if (line == "ENDBLK") block_.clear();
        // An INSERT's attributes follow it up to its SEQEND.
        if (line != "ATTRIB" && line != "SEQEND") insert_.clear();
        ctx_ = RawContext();
        ctx_.object.assign(line);
        break;
      case 2:
        if (ctx_.object == "SECTION") section_.assign(line);
        if (ctx_.object == "BLOCK" && section_ == "BLOCKS") block_.assign(line);
        if (ctx_.object == "INSERT") insert_.assign(line);
        if (ctx_.object == "BLOCK_RECORD" && !ctx_.handle.empty() && block_names_.size() < 100000)
          block_names_.emplace(ctx_.handle, line);
        if (ctx_.name.empty()) ctx_.name.assign(line);
        break;
      case 5:
        ctx_.handle.assign(line);
        break;
      case 341:
        // A multileader's block content, by the handle of its block record.
        if (ctx_.content.empty()) ctx_.content.assign(line);
        break;
      case 8:
        ctx_.layer.assign(line);
        break;
      case 10:
      case 20:
      case 30: {
        std::string& v = value_code_ == 10 ? ctx_.x : value_code_ == 20 ? ctx_.y : ctx_.z;
        if (v.empty()) v.assign(line);
        break;
      }
      case 67:
        ctx_.paper_space = GroupCode(line) == 1;
        break;
      case 410:
        ctx_.layout.assign(line);
        break;
      default:
        break;
    }
  }

  // An object's values wait for its end, where its context is whole (an attribute's tag
  // follows its text).
  void ReleaseValues() {
    if (values_.empty()) return;
    ValueContext context = DecodedContext();
    for (const PendingValue& v : values_) {
      context.row = v.row;
      context.column = v.column;
      sink_.Value(v.template_line, context);
    }
    values_.clear();
  }

  ValueContext DecodedContext() {
    auto text = [&](const std::string& raw) { return Decodificar(raw, ver_, ansi_); };
    ValueContext c;
    c.object = text(ctx_.object);
    c.handle = text(ctx_.handle);
    c.layer = text(ctx_.layer);
    c.name = text(ctx_.name);
    c.block = text(block_);
    if (ctx_.object == "ATTRIB") c.insert = text(insert_);
    if (!ctx_.content.empty()) {
      auto at = block_names_.find(ctx_.content);
      if (at != block_names_.end()) c.insert = text(at->second);
    }
    c.layout = text(ctx_.layout);
    c.paper_space = ctx_.paper_space;
    c.x = text(ctx_.x);
    c.y = text(ctx_.y);
    c.z = text(ctx_.z);
    return c;
  }

  struct RawContext {
    std::string object, handle, layer, name, layout, x, y, z;
    std::string content;  // a multileader's block content (code 341)
    bool paper_space = false;
  };

  struct Deferred {
    enum Kind { kPassThrough, kHeld, kTemplate } kind;
    std::u16string text;
  };

  ByteLineReader& in_;
  const int ver_;
  const CodePage& ansi_;
  Host& host_;
  ScanSink& sink_;
  const bool want_trans2_;
  const bool want_values_;

  bool switch_on_ = false;
  bool in_header_ = false, in_classes_ = false, section_start_ = false;
  bool in_mtext_ = false;
  int value_code_ = -1;    // the group code of the value line being read
  std::u16string object_;  // the current object's name, its code-0 value
  Pending pending_ = Pending::kNone;
  AnnotationTracker annotations_;
  int capture_ = 0;
  std::uint32_t last_id_ = 0;
  std::string held_;  // raw bytes of the held-back chunks
  std::vector<Deferred> held_lines_;
  std::u16string suffix_;
  std::u16string decoded_, value_, template_;
  RawContext ctx_;
  std::string section_, block_, insert_;
  std::map<std::string, std::string> block_names_;  // block record handles and their names
  struct PendingValue {
    std::u16string template_line;
    int row, column;  // of a table cell; 0 elsewhere
  };
  std::vector<PendingValue> values_;  // the object's values
  CopyTracker copies_;
};

}  // namespace

void MainScan(ByteLineReader& in, const DrawingHeader& header, Host& host, ScanSink& sink) {
  CopyTracker copies;
  if (host.Option(Flag::kAnnotations)) {
    copies = CopyTracker([&in] {
      ByteLineReader first_pass(in.path());
      return GatherCopyOwners(first_pass);
    });
  }
  Scan(in, header, host, sink, std::move(copies)).Run();
}

}  // namespace verbadraft
