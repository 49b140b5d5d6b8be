// The one streaming pass over a drawing: the header's encoding, the LAYER and STYLE tables,
// the block definitions kept for their references, and the model space's objects drawn as
// they end.
#include <algorithm>
#include <filesystem>

#include "codec/codec.h"
#include "codec/error.h"
#include "codec/utf8.h"
#include "drawing/drawing.h"
#include "drawing/walker.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft::drawing {

namespace {

// Compares a group's value with a name after trimming spaces at both ends, so " TABLES " matches
// "TABLES"; letter case is kept, so "tables" does not.
bool IsNamed(std::string_view value, std::string_view name) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value == name;
}

// Takes each finished object in file order and routes it by the section it stands in: tables give
// layers and styles, blocks are gathered until their ENDBLK, and entities are drawn at once. Its
// section, open parent and current block carry over from one End call to the next, so objects must
// arrive in file order and Finish must come after the last one.
class Pass {
 public:
  // walker_ is declared after ansi_, so *ansi_ is already set when the walker is built; the walker
  // starts with version 0 until a header gives one.
  Pass(Geometry& out, std::shared_ptr<const CodePage> ansi, std::uint64_t budget,
       std::function<bool()> going)
      : out_(out), ansi_(std::move(ansi)), walker_(out, 0, *ansi_, budget, std::move(going)) {}

  // An object has ended: the vertices and attributes join their POLYLINE or INSERT, which
  // ends with its SEQEND.
  void End(Entity e) {
    // While a parent is open, its VERTEX and ATTRIB objects are kept as its followers instead of
    // being delivered alone.
    if (open_ && (e.type == "VERTEX" || e.type == "ATTRIB")) {
      parent_.followers.push_back(std::move(e));
      return;
    }
    // Any other object closes the parent, which is delivered first so that it is handled before
    // the object that ended it; a SEQEND is then dropped.
    if (open_) {
      open_ = false;
      Deliver(std::move(parent_));
      if (e.type == "SEQEND") return;
    }
    bool has_followers = e.type == "POLYLINE";
    if (e.type == "INSERT") {
      try {
        // Only an INSERT whose 66 flag is 1 waits for attributes; a damaged flag counts as none,
        // and the INSERT is delivered alone.
        has_followers = e.Int(66, 0) == 1;
      } catch (const Damaged&) {
      }
    }
    // In the tables section nothing is held back as a parent.
    if (has_followers && section_ != Section::kTables) {
      parent_ = std::move(e);
      open_ = true;
      return;
    }
    Deliver(std::move(e));
  }

  void Finish() {
    // A parent still open when the file ends, with no SEQEND, is delivered before the walker
    // finishes.
    if (open_) Deliver(std::move(parent_)), open_ = false;
    walker_.Finish();
  }

 private:
  enum class Section { kNone, kHeader, kTables, kBlocks, kEntities, kOther };

  void Deliver(Entity e) {
    if (e.type == "SECTION") {
      const std::string_view name = e.Str(2);
      // Unknown section names give kOther, whose objects the switch below drops.
      section_ = IsNamed(name, "HEADER")     ? Section::kHeader
                 : IsNamed(name, "TABLES")   ? Section::kTables
                 : IsNamed(name, "BLOCKS")   ? Section::kBlocks
                 : IsNamed(name, "ENTITIES") ? Section::kEntities
                                             : Section::kOther;
      // The header arrives as one object whose tags hold every header variable.
      if (section_ == Section::kHeader) ReadHeader(e);
      return;
    }
    if (e.type == "ENDSEC") {
      section_ = Section::kNone;
      return;
    }
    switch (section_) {
      case Section::kTables:
        if (e.type == "LAYER") walker_.AddLayer(e);
        if (e.type == "STYLE") walker_.AddStyle(e);
        break;
      case Section::kBlocks:
        if (e.type == "BLOCK") {
          block_name_ = std::string(e.Str(2));
          try {
            block_base_ = e.Pt(10).value_or(Point{});
          } catch (const Damaged&) {
            block_base_ = {};
            out_.AddNote(e.line, "BLOCK " + block_name_ + " has a damaged base point: 0,0 taken");
          }
          // A layout's own block holds what paper space shows, which the preview leaves out.
          std::string upper = block_name_;
          // Uppercases ASCII letters only, so "*Paper_Space0" is left out like "*PAPER_SPACE".
          for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
          in_paper_block_ = upper.starts_with("*PAPER_SPACE");
          in_block_ = true;
        } else if (e.type == "ENDBLK") {
          // A block is handed on only at its ENDBLK; an ENDBLK without a BLOCK before it adds
          // nothing.
          if (in_block_ && !in_paper_block_)
            walker_.AddBlock(block_name_, block_base_, std::move(block_entities_));
          block_entities_.clear();
          in_block_ = false;
        } else if (in_block_ && !in_paper_block_) {
          block_entities_.push_back(std::move(e));
        }
        break;
      case Section::kEntities:
        walker_.DrawModelSpace(e);
        break;
      default:
        break;
    }
  }

  void ReadHeader(const Entity& header) {
    int version = 0;
    auto ansi = ansi_;
    // Each variable is a 9 tag with its value in the next tag; the i + 1 bound makes sure that tag
    // exists. A value that throws leaves the version at 0 or the code page as it was.
    for (std::size_t i = 0; i + 1 < header.tags.size(); ++i) {
      if (header.tags[i].code != 9) continue;
      const std::string& value = header.tags[i + 1].value;
      try {
        if (IsNamed(header.tags[i].value, "$ACADVER"))
          version = ParseVersion(utf8::Decode(value));
        else if (IsNamed(header.tags[i].value, "$DWGCODEPAGE"))
          ansi = CodePage::ForDwgCodePage(value);
      } catch (const Error& e) {
        out_.AddNote(header.line, "the header's " + header.tags[i].value + " is not understood (" +
                                      e.cause() + "): texts read as Windows-1252");
      }
    }
    // The encoding is set once after the loop, so a later $DWGCODEPAGE overrides an earlier one.
    ansi_ = ansi;
    walker_.SetEncoding(version, *ansi_);
  }

  Geometry& out_;
  std::shared_ptr<const CodePage> ansi_;
  Walker walker_;
  Section section_ = Section::kNone;
  Entity parent_;
  bool open_ = false;
  bool in_block_ = false, in_paper_block_ = false;
  std::string block_name_;
  Point block_base_;
  std::vector<Entity> block_entities_;
};

Geometry ReadAll(const std::string& path, std::uint64_t budget,
                 const std::function<bool(double)>& going) {
  Geometry geometry;
  ByteLineReader in(path);
  std::error_code ec;
  const auto size = std::filesystem::file_size(PathOf(path), ec);
  // The share of the file read so far: 0 when its size is unknown or zero, at most 1.
  auto share = [&] { return ec || size == 0 ? 0.0 : std::min(1.0, double(in.offset()) / size); };
  // Asked while lines are read, and while the work of drawing blocks goes on.
  std::function<bool()> asked;
  if (going) asked = [&] { return going(share()); };
  Pass pass(geometry, CodePage::SystemAnsi(), budget, asked);
  unsigned since_asked = 0;
  Entity current;
  bool have = false, embedded = false;
  std::string_view code_line, value;
  while (in.Next(code_line)) {
    const std::uint64_t line = in.line_number();
    // The caller is asked only every 32768 pairs; a false answer throws Cancelled.
    if (asked && ++since_asked == 32768) {
      since_asked = 0;
      if (!asked()) throw Cancelled{};
    }
    const int code = GroupCode(code_line);
    // A code that is no number stops the reading, but the object being built is still ended below,
    // since have stays set.
    if (code < 0) {
      geometry.AddNote(line, "a group code that is no number: the rest of the drawing is left out");
      break;
    }
    if (!in.Next(value)) {
      geometry.AddNote(line, "the drawing ends after a group code: its last object is left out");
      // Here the last object is dropped, because its final pair is incomplete.
      have = false;
      break;
    }
    if (code == 0) {
      if (have) pass.End(std::move(current));
      current = Entity{};
      embedded = false;
      current.type = std::string(value);
      while (!current.type.empty() && current.type.back() == ' ') current.type.pop_back();
      current.line = line;
      have = true;
      // EOF stops reading without being passed on as an object.
      if (current.type == "EOF") {
        have = false;
        break;
      }
    } else if (code == 101) {
      // An embedded object (the column data of a paragraph text) repeats group codes of its
      // own; they are kept apart from the object's.
      embedded = true;
    } else if (have) {
      (embedded ? current.embedded : current.tags).push_back(Tag{code, std::string(value)});
    }
  }
  // The last object must be ended before Finish, or an open parent would miss its last follower.
  if (have) pass.End(std::move(current));
  pass.Finish();
  return geometry;
}

}  // namespace

Geometry ReadDrawing(const std::string& path, std::uint64_t budget,
                     const std::function<bool(double)>& going) {
  RefuseNonTextDrawing(path);
  try {
    // Running out of memory becomes an Error that names the drawing's path.
    return ReadAll(path, budget, going);
  } catch (const std::bad_alloc&) {
    // An object too large for this machine's memory to hold while it is read.
    throw Error("the memory ran out while the drawing was read", path);
  }
}

}  // namespace verbadraft::drawing
