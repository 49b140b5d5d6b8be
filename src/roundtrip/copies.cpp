#include "roundtrip/copies.h"

#include <algorithm>

#include "codec/error.h"
#include "roundtrip/annotations.h"
#include "roundtrip/group_code_lines.h"
#include "roundtrip/scanner.h"
#include "roundtrip/segmentation.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

bool IsDimension(std::string_view name) {
  return name == "DIMENSION" || name == "ARC_DIMENSION" || name == "LARGE_RADIAL_DIMENSION";
}

// One object of the pass before the main scan: what it says of the copies.
struct OwnerObject {
  std::string name, handle, block, owner, text_override;
  bool has_text = false;
  bool in_group = false;           // inside a 102 "{..." group
  bool in_xdictionary = false;     // inside the "{ACAD_XDICTIONARY" group
  std::vector<std::string> owned;  // the handles it owns (code 360)

  void Clear() {
    name.clear(), handle.clear(), block.clear(), owner.clear(), text_override.clear();
    has_text = in_group = in_xdictionary = false;
    owned.clear();
  }
};

// A table's content stands in the OBJECTS section, owned through the table's extension
// dictionary and a record in it: the handles on that chain lead back to the table.
void Finish(const OwnerObject& o, CopyOwners& owners,
            std::unordered_map<std::string, std::string>& table_of) {
  if (IsDimension(o.name) && !o.block.empty()) {
    // An empty override or "<>" shows the measurement alone.
    const bool text = o.has_text && !o.text_override.empty() && o.text_override != "<>";
    owners.blocks[o.block] = {o.handle, false, text, text ? o.text_override : std::string()};
    return;
  }
  if (o.handle.empty()) return;
  if (o.name == "ACAD_TABLE") {
    if (!o.block.empty()) owners.blocks[o.block] = {o.handle, true, false, {}};
    table_of[o.handle] = o.handle;
    for (const std::string& h : o.owned) table_of[h] = o.handle;
    return;
  }
  auto table = table_of.find(o.handle);
  if (table == table_of.end()) table = table_of.find(o.owner);
  if (table == table_of.end()) return;
  const std::string t = table->second;
  table_of[o.handle] = t;
  for (const std::string& h : o.owned) table_of[h] = t;
  if (o.name == "TABLECONTENT") owners.tables[o.handle] = t;
}

// The segments of a value as one key: U+0000 stands in no text.
std::u16string ShownKey(const std::vector<std::u16string>& shown) {
  std::u16string key;
  for (const std::u16string& s : shown) key.append(s).push_back(u'\0');
  return key;
}

}  // namespace

CopyOwners GatherCopyOwners(ByteLineReader& in) {
  CopyOwners owners;
  std::unordered_map<std::string, std::string> table_of;  // handles on a table's chain
  OwnerObject o;
  // The cells of tables, told by their row and column as the main scan tells them.
  AnnotationTracker cells;
  std::string chunks;
  std::string_view line;
  bool code_position = true;
  int code = -1;
  while (in.Next(line)) {
    code_position = !code_position;
    if (!code_position) {
      code = GroupCode(line);
      continue;
    }
    cells.Follow(code, line);
    if (o.name == "ACAD_TABLE" && !o.handle.empty()) {
      switch (cells.TextAfter(code)) {
        case AnnotationTracker::Pending::kChunk:
          chunks.append(line);
          break;
        case AnnotationTracker::Pending::kValue: {
          CopyOwners::Cell cell;
          cells.Cell(cell.row, cell.column);
          cell.text = std::move(chunks);
          cell.text.append(line);
          chunks.clear();
          if (cell.row > 0) owners.cells[o.handle].push_back(std::move(cell));
          break;
        }
        default:
          break;
      }
    }
    switch (code) {
      case 0:
        Finish(o, owners, table_of);
        o.Clear();
        chunks.clear();
        o.name = TrimBlanks(line);
        if (o.name == "EOF") return owners;
        break;
      case 1:
        if (!o.has_text) o.text_override = line, o.has_text = true;
        break;
      case 2:
        if (o.block.empty()) o.block = TrimBlanks(line);
        break;
      case 5:
        if (o.handle.empty()) o.handle = TrimBlanks(line);
        break;
      case 102:
        o.in_group = !line.empty() && line.front() == '{';
        o.in_xdictionary = line == "{ACAD_XDICTIONARY";
        break;
      case 330:
        if (!o.in_group && o.owner.empty()) o.owner = TrimBlanks(line);
        break;
      case 360:
        if (!o.in_group || o.in_xdictionary) o.owned.emplace_back(TrimBlanks(line));
        break;
      default:
        break;
    }
  }
  Finish(o, owners, table_of);
  return owners;
}

namespace {

// The text segments' parts where a text field's value stands become codes of their own.
void KeepFields(std::u16string_view value, const std::vector<FieldSpan>& fields,
                std::vector<ValuePiece>& pieces) {
  std::vector<ValuePiece> cut;
  for (const ValuePiece& p : pieces) {
    if (!p.text) {
      cut.push_back(p);
      continue;
    }
    const std::size_t start = static_cast<std::size_t>(p.s.data() - value.data());
    const std::size_t end = start + p.s.size();
    std::size_t at = start;
    for (const FieldSpan& f : fields) {
      const std::size_t from = std::max(f.start, at), to = std::min(f.start + f.size, end);
      if (from >= to) continue;
      if (from > at) cut.push_back({true, value.substr(at, from - at)});
      cut.push_back({false, value.substr(from, to - from), true});
      at = to;
    }
    if (at < end) cut.push_back({true, value.substr(at, end - at)});
  }
  pieces = std::move(cut);
}

}  // namespace

void CutValue(std::u16string_view value, ValueKind kind, bool dimension_text,
              std::vector<ValuePiece>& pieces, const std::vector<FieldSpan>* fields) {
  pieces.clear();
  SegmentValue(
      value, kind,
      [&](std::u16string_view format) {
        pieces.push_back({false, format});
      },
      [&](std::u16string_view segment) {
        if (!dimension_text) {
          pieces.push_back({true, segment});
          return;
        }
        // A dimension draws its measurement where "<>" stands: the placeholder stays in the
        // template, so that no translation can drop it, and the text around it is offered.
        for (;;) {
          const std::size_t at = segment.find(u"<>");
          if (at != 0) pieces.push_back({true, segment.substr(0, at)});
          if (at == std::u16string_view::npos) break;
          pieces.push_back({false, segment.substr(at, 2)});
          segment.remove_prefix(at + 2);
          if (segment.empty()) break;
        }
      });
  if (fields != nullptr && !fields->empty()) KeepFields(value, *fields, pieces);
}

void CopyTracker::Gather() {
  if (gathered_) return;
  gathered_ = true;
  owners_ = gather_();
}

void CopyTracker::Group(int code, std::string_view value) {
  if (!on_) return;
  if (code == 0) {
    object_.assign(TrimBlanks(value));
    handle_.clear();
    ++objects_;
    if (object_ == "ACAD_TABLE" || IsDimension(object_)) Gather();
    section_start_ = object_ == "SECTION";
    if (object_ == "ENDSEC") in_blocks_ = false;
    if (object_ == "ENDBLK" || object_ == "ENDSEC") block_.clear();
    block_start_ = object_ == "BLOCK";
    return;
  }
  if (code == 2 && section_start_) in_blocks_ = TrimBlanks(value) == "BLOCKS";
  if (code == 2 && block_start_ && in_blocks_) {
    block_.assign(TrimBlanks(value));
    // The anonymous blocks of tables (*T...) and dimensions (*D...).
    if (block_.size() > 2 && block_[0] == '*' &&
        (block_[1] == 'T' || block_[1] == 't' || block_[1] == 'D' || block_[1] == 'd'))
      Gather();
  }
  if (code == 5 && handle_.empty()) handle_.assign(TrimBlanks(value));
  if (code == 2) block_start_ = false;
  section_start_ = false;
}

const CopyOwners::Block* CopyTracker::CurrentBlock() const {
  if (block_.empty() || object_ == "ACAD_TABLE" || IsDimension(object_)) return nullptr;
  const auto b = owners_.blocks.find(block_);
  return b == owners_.blocks.end() ? nullptr : &b->second;
}

bool CopyTracker::LeavesOut() const {
  if (!on_) return false;
  const CopyOwners::Block* b = CurrentBlock();
  return b != nullptr && !b->table && !b->has_override;
}

std::string CopyTracker::OwnerKey() const {
  // An object without a handle is its own owner, told apart by its place in the drawing.
  std::string own = handle_;
  if (own.empty()) own.append("#").append(std::to_string(objects_));
  if (object_ == "ACAD_TABLE" || IsDimension(object_)) return own;
  if (object_ == "TABLECONTENT") {
    // The cell values of a content whose table is not known are still copies of one another.
    const auto t = owners_.tables.find(handle_);
    return t == owners_.tables.end() ? own : t->second;
  }
  const CopyOwners::Block* b = CurrentBlock();
  return b == nullptr ? std::string() : b->owner;
}

void CopyTracker::Fresh(const std::vector<ValuePiece>& pieces, const Offer& offer,
                        std::unordered_map<std::u16string, std::uint32_t>* record,
                        std::u16string& template_line) {
  std::size_t k = 0;
  for (const ValuePiece& p : pieces) {
    if (!p.text) {
      if (p.field) template_fields_.push_back({template_line.size(), p.s.size()});
      template_line += p.s;
      continue;
    }
    const std::uint32_t id = offer(shown_[k]);
    if (record != nullptr) record->emplace(shown_[k], id);
    ++k;
    template_line += IdentifierToken(id);
  }
}

void CopyTracker::Build(std::u16string_view value, ValueKind kind, bool dimension_text,
                        const Shown& shown, const Offer& offer,
                        const std::function<std::u16string(const std::string&)>& decode,
                        std::u16string& template_line, const std::vector<FieldSpan>* fields) {
  template_line.clear();
  template_fields_.clear();
  cell_ = nullptr;
  CutValue(value, kind, dimension_text, pieces_, fields);
  shown_.clear();
  for (const ValuePiece& p : pieces_)
    if (p.text) shown_.push_back(shown(p.s));
  const std::string key = on_ ? OwnerKey() : std::string();
  if (key.empty()) return Fresh(pieces_, offer, nullptr, template_line);
  auto& record = offered_[key];
  const CopyOwners::Block* b = CurrentBlock();
  if (b != nullptr && b->table) FindCell(*b, shown, decode);
  if (b != nullptr && !b->table) {
    // A dimension's drawn copy: its override with the measurement in place of "<>".
    if (!DrawnDimension(decode(b->text_override), shown, offer, record, template_line))
      Fresh(pieces_, offer, nullptr, template_line);
    return;
  }
  // A copy is a whole value whose every segment its owner has offered already; a value that
  // differs in any segment is offered as it is.
  bool copy = !shown_.empty();
  for (const std::u16string& s : shown_) copy = copy && record.count(s) > 0;
  if (!copy) return Fresh(pieces_, offer, &record, template_line);
  std::size_t k = 0;
  for (const ValuePiece& p : pieces_) {
    if (p.field) template_fields_.push_back({template_line.size(), p.s.size()});
    template_line += p.text ? IdentifierToken(record.at(shown_[k++])) : std::u16string(p.s);
  }
}

void CopyTracker::FindCell(const CopyOwners::Block& block, const Shown& shown,
                           const std::function<std::u16string(const std::string&)>& decode) {
  auto known = shown_cells_.find(block.owner);
  if (known == shown_cells_.end()) {
    known =
        shown_cells_.emplace(block.owner, std::unordered_map<std::u16string, CellPlace>()).first;
    const auto cells = owners_.cells.find(block.owner);
    if (cells != owners_.cells.end()) {
      std::vector<ValuePiece> pieces;
      std::vector<std::u16string> segments;
      for (const CopyOwners::Cell& c : cells->second) {
        // The cell's text must outlive its pieces, which view it.
        const std::u16string text = decode(c.text);
        CutValue(text, ValueKind::kParagraph, /*dimension_text=*/false, pieces);
        segments.clear();
        try {
          for (const ValuePiece& p : pieces)
            if (p.text) segments.push_back(shown(p.s));
        } catch (const Error&) {
          continue;  // a cell its table cannot show names no drawn text
        }
        // The first cell of a text names it: cells of one text share one unit.
        if (!segments.empty())
          known->second.emplace(ShownKey(segments), CellPlace{c.row, c.column});
      }
    }
  }
  if (shown_.empty()) return;
  const auto cell = known->second.find(ShownKey(shown_));
  if (cell == known->second.end()) return;
  cell_ = &cell->second;
  cell_table_ = block.owner;
}

bool CopyTracker::DrawnCell(std::string& table, int& row, int& column) const {
  if (cell_ == nullptr) return false;
  table = cell_table_;
  row = cell_->first;
  column = cell_->second;
  return true;
}

// The drawn copy shows the override's text segments in order, with the measurement (and any
// codes the block adds) between them. Each segment of the override found in the copy's text
// becomes a token; the rest stays as the block has it. False, with nothing offered, when the
// copy does not show the override's segments.
bool CopyTracker::DrawnDimension(const std::u16string& text_override, const Shown& shown,
                                 const Offer& offer,
                                 std::unordered_map<std::u16string, std::uint32_t>& record,
                                 std::u16string& template_line) {
  CutValue(text_override, ValueKind::kParagraph, /*dimension_text=*/true, copy_pieces_);
  std::vector<std::u16string_view> wanted;
  for (const ValuePiece& p : copy_pieces_)
    if (p.text) wanted.push_back(p.s);
  if (wanted.empty()) return false;
  // Where each segment stands: the piece of the copy and the place in it.
  struct Found {
    std::size_t piece, at;
  };
  std::vector<Found> found;
  std::size_t piece = 0, from = 0;
  for (std::u16string_view w : wanted) {
    bool hit = false;
    for (; piece < pieces_.size(); ++piece, from = 0) {
      if (!pieces_[piece].text) continue;
      const std::size_t at = pieces_[piece].s.find(w, from);
      if (at == std::u16string_view::npos) continue;
      found.push_back({piece, at});
      from = at + w.size();
      hit = true;
      break;
    }
    if (!hit) return false;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    std::u16string_view s = pieces_[i].s;
    std::size_t pos = 0;
    for (; next < found.size() && found[next].piece == i; ++next) {
      template_line += s.substr(pos, found[next].at - pos);
      const std::u16string text = shown(wanted[next]);
      auto known = record.find(text);
      const std::uint32_t id = known != record.end() ? known->second : offer(text);
      record.emplace(text, id);
      template_line += IdentifierToken(id);
      pos = found[next].at + wanted[next].size();
    }
    template_line += s.substr(pos);
  }
  return true;
}

}  // namespace verbadraft
