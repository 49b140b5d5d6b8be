#include "roundtrip/scanner.h"

#include <cstring>
#include <filesystem>
#include <type_traits>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/segmentation.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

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

std::u16string TextOf(std::string_view l) {  // header values are ASCII
  return std::u16string(l.begin(), l.end());
}
std::u16string TextOf(std::u16string_view l) { return std::u16string(l); }

template <class Reader, class Char>
DrawingHeader ScanHeaderLines(Reader& in) {
  DrawingHeader header;
  header.ansi = CodePage::SystemAnsi();
  bool page_found = false, header_done = false;
  std::basic_string_view<Char> line;
  while (in.Next(line)) {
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
    } else if (!header_done && !page_found && IsLine(line, "$DWGCODEPAGE")) {
      std::basic_string_view<Char> value;
      if (in.Next(value) && in.Next(value)) {
        header.ansi = CodePage::ForDwgCodePage(utf8::Encode(TextOf(value)));
        page_found = true;
      }
    }
    if (header.version != 0 && (page_found || header_done)) break;
  }
  return header;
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
  std::string head = in.Peek(4096);
  if (head.rfind("AutoCAD Binary DXF", 0) == 0)
    throw Error("The drawing is a binary DXF file; save it as text DXF (ASCII) first", path);
  bool binary = head.find('\0') != std::string::npos;
  if (binary && head.size() >= 6 && head.rfind("AC10", 0) == 0)
    throw Error("The file is a DWG drawing; save it as text DXF first", path);
  if (binary) throw Error("The file is not a text DXF drawing (it holds binary data)", path);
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
 public:
  Scan(ByteLineReader& in, const DrawingHeader& header, Host& host, ScanSink& sink)
      : in_(in),
        ver_(header.version),
        ansi_(*header.ansi),
        host_(host),
        sink_(sink),
        want_trans2_(sink.WantsTrans2()),
        want_values_(sink.WantsValues()) {}

  void Run() {
    std::string_view line;
    bool code_position = true;
    while (in_.Next(line)) {
      if (code_position) {
        CodeLine(line);
      } else {
        ValueLine(line);
      }
      code_position = !code_position;
    }
    ReleaseHeldBack();
    ReleaseValues();
  }

 private:
  void CodeLine(std::string_view line) {
    PassThrough(line);
    const int code = GroupCode(line);
    context_code_ = code;
    if (code == 0) {
      ReleaseHeldBack();  // a new object: held-back text never crosses into it
      ReleaseValues();
    }
    if (!switch_on_) return;
    if (code == 1 || code == 4 || (code == 3 && in_mtext_)) pending_code_ = code;
    if (code == 10 || code == 20 || code == 30) {
      if (host_.Option(Flag::kCoordinates)) capture_ = code;
    }
  }

  void ValueLine(std::string_view line) {
    if (want_values_) Context(line);
    const int pending = pending_code_;
    pending_code_ = 0;
    if (pending == 3 && !line.empty()) {
      // Chunks are joined as bytes and decoded whole: a chunk may end inside a character.
      held_.append(line);
      held_lines_.push_back({Deferred::kHeld, Decodificar(line, ver_, ansi_)});
      Markers(line);
      return;
    }
    if ((pending == 1 || pending == 4) && !(line.empty() && held_.empty())) {
      held_.append(line);
      value_.clear();
      DecodificarAppend(held_, ver_, ansi_, value_);
      Extract();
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

  void Extract() {
    template_.clear();
    SegmentValue(
        value_, [&](std::u16string_view format) { template_ += format; },
        [&](std::u16string_view segment) {
          std::uint32_t id = ++last_id_;
          std::u16string token;
          try {
            token = IdentifierToken(id);
            text_ = Uni(segment, /*keep_line_breaks=*/true);
          } catch (const Error& e) {
            throw e.At(in_.path(), in_.line_number());
          }
          sink_.Segment(id, suffix_, text_);
          template_ += token;
        });
    if (want_values_) values_.push_back(template_);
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
    switch (context_code_) {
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
        if (ctx_.name.empty()) ctx_.name.assign(line);
        break;
      case 5:
        ctx_.handle.assign(line);
        break;
      case 8:
        ctx_.layer.assign(line);
        break;
      case 10:
      case 20:
      case 30: {
        std::string& v = context_code_ == 10 ? ctx_.x : context_code_ == 20 ? ctx_.y : ctx_.z;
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
    const ValueContext context = DecodedContext();
    for (const std::u16string& t : values_) sink_.Value(t, context);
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
    c.layout = text(ctx_.layout);
    c.paper_space = ctx_.paper_space;
    c.x = text(ctx_.x);
    c.y = text(ctx_.y);
    c.z = text(ctx_.z);
    return c;
  }

  struct RawContext {
    std::string object, handle, layer, name, layout, x, y, z;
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
  bool in_mtext_ = false;
  int pending_code_ = 0;
  int capture_ = 0;
  std::uint32_t last_id_ = 0;
  std::string held_;  // raw bytes of the held-back chunks
  std::vector<Deferred> held_lines_;
  std::u16string suffix_;
  std::u16string decoded_, value_, template_, text_;
  int context_code_ = -1;
  RawContext ctx_;
  std::string section_, block_, insert_;
  std::vector<std::u16string> values_;  // template lines of the object's values
};

}  // namespace

void MainScan(ByteLineReader& in, const DrawingHeader& header, Host& host, ScanSink& sink) {
  Scan(in, header, host, sink).Run();
}

}  // namespace verbadraft
