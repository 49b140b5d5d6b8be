// The main scan of extraction and counting: the drawing's values, followed object by object,
// held back and joined where they come in chunks, cut into text segments, with the trans2 lines
// and each value's place in the drawing handed to the scan's sink.
#include <filesystem>
#include <map>

#include "codec/codec.h"
#include "roundtrip/annotations.h"
#include "roundtrip/copies.h"
#include "roundtrip/field_codes.h"
#include "roundtrip/group_code_lines.h"
#include "roundtrip/scanner.h"
#include "roundtrip/segmentation.h"
#include "roundtrip/streams.h"
#include "roundtrip/value_guard.h"

namespace verbadraft {

namespace {

// The state of one main scan (the per-drawing state of the extraction run).
class Scan {
  // What the value after the group-code line just read is.
  using Pending = AnnotationTracker::Pending;

 public:
  Scan(ByteLineReader& in, const DrawingHeader& header, Host& host, ScanSink& sink,
       CopyTracker copies, FieldCodes fields)
      : in_(in),
        ver_(header.version),
        ansi_(*header.ansi),
        host_(host),
        sink_(sink),
        want_trans2_(sink.WantsTrans2()),
        want_values_(sink.WantsValues()),
        follow_(want_values_),
        // Bytes that decode one by one (UTF-8, the single-byte pages) decode alike in blocks.
        in_blocks_(want_trans2_ &&
                   (IsUtf8Version(ver_) || ansi_.is_utf8() || ansi_.is_single_byte())),
        annotations_(host),
        copies_(std::move(copies)),
        fields_(std::move(fields)) {}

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
        // Nearly every group-code line is a plain number, read once where it lies; only the
        // rest is looked at as the rebuild reads it (NUL bytes left out).
        code = line.size() <= 17 ? GroupCode(line) : -1;
        if (code == -1 && !HoldsGroupCode(line)) {
          HandOnBlock();  // the lines before it, as a sink that compares them expects
          throw Error("The drawing is damaged: a group code (a whole number) belongs on this line",
                      in_.path(), in_.line_number());
        }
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
    HandOnBlock();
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
    } else if (code == 2 && in_classes_ && value == "AcDbField") {
      // Paragraph texts may hold text fields: the scan follows the objects for them.
      fields_.Named();
      fields_named_ = fields_.named();
      follow_ = want_values_ || fields_named_;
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
      HandOnBlock();
      sink_.TailLeftOut(in_.line_number(), !ec && size > end ? size - end : 0);
      return;
    }
    std::string_view line;
    while (in_.Next(line)) PassThrough(line);
    HandOnBlock();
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
    if (follow_) {
      if (want_values_) {
        Context(line);
      } else {
        fields_.Group(value_code_, line);
      }
    }
    if (value_code_ == 0) object_.assign(line.begin(), line.end());  // names are ASCII
    annotations_.Follow(value_code_, line);
    copies_.Group(value_code_, line);
    if (pending_ == Pending::kValue && copies_.LeavesOut()) pending_ = Pending::kNone;
    const Pending pending = pending_;
    pending_ = Pending::kNone;
    if (pending == Pending::kChunk && !line.empty()) {
      // Chunks are joined as bytes and decoded whole: a chunk may end inside a character. A
      // chunk is a piece of text, never a marker: the joined value is looked at as one, since a
      // rebuild cuts the chunks afresh.
      held_.append(line);
      held_lines_.push_back({Deferred::kHeld, Decodificar(line, ver_, ansi_)});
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

  // Most lines: appended to the block of lines waiting, or nothing at all for a count.
  void PassThrough(std::string_view line) {
    if (!held_lines_.empty()) return PassThroughOne(line);
    if (!want_trans2_) return;
    if (!in_blocks_) return PassThroughOne(line);
    raw_ += line.empty() ? std::string_view(" ") : line;  // " " stands for an empty line
    raw_ += "\r\n";
    if (raw_.size() >= kBlock) HandOnBlock();
  }

  // A pass-through line decoded on its own: held back, or in a code page whose characters may
  // take several bytes.
  void PassThroughOne(std::string_view line) {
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

  // The pass-through lines waiting in raw_, decoded in one go and handed on with their line ends.
  // Whatever else the scan hands the sink comes after them.
  void HandOnBlock() {
    if (raw_.empty()) return;
    decoded_.clear();
    DecodificarAppend(raw_, ver_, ansi_, decoded_);
    raw_.clear();
    sink_.Trans2Lines(decoded_);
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
    HandOnBlock();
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
    const std::function<std::u16string(const std::string&)> decode = [&](const std::string& raw) {
      return Decodificar(raw, ver_, ansi_);
    };
    const std::vector<FieldSpan>* fields =
        fields_named_ && kind == ValueKind::kParagraph ? &fields_.Spans(value_, decode) : nullptr;
    copies_.Build(value_, kind, dimension_text, shown, offer, decode, template_, fields);
    if (want_values_) {
      // A cell of a table is told by its row and column, from 1.
      int row = 0, column = 0;
      annotations_.Cell(row, column);
      std::string table;
      copies_.DrawnCell(table, row, column);
      values_.push_back(
          {template_, row, column, Decodificar(table, ver_, ansi_), copies_.template_fields()});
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
    HandOnBlock();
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

  // Keeps, as raw bytes, the group codes that say where the current object stands, and hands
  // the text fields those they follow.
  void Context(std::string_view line) {
    switch (value_code_) {
      case 102:
        if (fields_named_) fields_.Group(value_code_, line);
        break;
      case 0:
        if (fields_named_) fields_.Group(value_code_, line);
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
        if (fields_named_) fields_.Group(value_code_, line);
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
    HandOnBlock();
    ValueContext context = DecodedContext();
    for (const PendingValue& v : values_) {
      context.row = v.row;
      context.column = v.column;
      context.table = v.table;
      context.fields = v.fields;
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
  // The value lines are followed for their context (which hands the text fields theirs) or for
  // the text fields alone: one test a line where neither is wanted.
  bool follow_;
  const bool in_blocks_;
  static constexpr std::size_t kBlock = 1 << 16;
  std::string raw_;  // pass-through lines not yet handed on, each with CR LF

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
    int row, column;                // of a table cell; 0 elsewhere
    std::u16string table;           // the table whose cell a drawn copy's text shows
    std::vector<FieldSpan> fields;  // where text fields' values stand in the template line
  };
  std::vector<PendingValue> values_;  // the object's values
  CopyTracker copies_;
  FieldCodes fields_;
  bool fields_named_ = false;  // the drawing's classes name AcDbField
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
  FieldCodes fields([&in] {
    ByteLineReader first_pass(in.path());
    return GatherFieldTemplates(first_pass);
  });
  Scan(in, header, host, sink, std::move(copies), std::move(fields)).Run();
}

}  // namespace verbadraft
