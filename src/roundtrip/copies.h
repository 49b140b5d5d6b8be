// The structural copies of a drawing's text: a table keeps its cells' text in the cell values,
// their displayed strings, its table content and the drawn copy in its "*T" block; a dimension
// draws its text in its "*D" block. The translator gets each text once, and every copy takes the
// same identifier, so that the rebuild writes one translation into all of them.
//
// The drawn copies stand in the BLOCKS section, before the tables and dimensions that own them:
// when the main scan meets the first of them, a light pass over the whole drawing gathers what
// the owners say (which block is whose, a dimension's text override, which table content belongs
// to which table, the cells' texts). Its memory grows with the tables and dimensions, never with
// the rest of the drawing; a drawing without tables and dimensions is read once, as before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "roundtrip/scanner.h"
#include "roundtrip/value_guard.h"

namespace verbadraft {

class ByteLineReader;

// What the owners of drawn copies say, by raw handle and block name.
struct CopyOwners {
  struct Block {
    std::string owner;   // the handle of the table or dimension
    bool table = false;  // else a dimension
    bool has_override = false;
    std::string text_override;  // a dimension's (code 1), raw bytes
  };
  // A table's cell that holds text: the text as the table has it (raw bytes) and where the
  // cell stands, from 1.
  struct Cell {
    std::string text;
    int row = 0, column = 0;
  };
  std::unordered_map<std::string, Block> blocks;             // "*T1", "*D5"... by name
  std::unordered_map<std::string, std::string> tables;       // a table content's handle: its table
  std::unordered_map<std::string, std::vector<Cell>> cells;  // by the table's handle
};

// The pass before the main scan. Reads the drawing to its end; throws Error only as the reader
// does.
CopyOwners GatherCopyOwners(ByteLineReader& in);

// A value cut for the translator, as its kind reads it: runs of formatting codes and text
// segments. In a dimension's text the measurement placeholder "<>" is a code of its own, never
// offered, and so is the value of a text field where fields says one stands (see FieldCodes).
struct ValuePiece {
  bool text = false;
  std::u16string_view s;
  bool field = false;  // a text field's value
};
void CutValue(std::u16string_view value, ValueKind kind, bool dimension_text,
              std::vector<ValuePiece>& pieces, const std::vector<FieldSpan>* fields = nullptr);

// Follows the main scan's groups and decides, for each extracted value, whether it is a copy.
class CopyTracker {
 public:
  // Off (the choice "Multileaders, tables and dimensions" off): every value is offered as the
  // drawing has it, drawn copies included.
  CopyTracker() = default;
  // On: gather is the pass before the main scan, run when the scan meets the first table,
  // dimension or drawn copy's block. A drawing without them never pays for it.
  explicit CopyTracker(std::function<CopyOwners()> gather)
      : on_(true), gather_(std::move(gather)) {}

  // Each group of the drawing, in order: its code and raw value.
  void Group(int code, std::string_view value);

  // The table cell that the value last built draws, when it is a text of a table's drawn copy
  // that shows a cell's text: false, and nothing set, elsewhere.
  bool DrawnCell(std::string& table, int& row, int& column) const;

  // Whether the value about to be read is a drawn copy that shows no text of its own: a
  // dimension's measurement in its "*D" block, when the dimension has no text override.
  bool LeavesOut() const;

  // The text a segment shows the translator (throws as ShownForTranslation does), and the
  // identifier given to a segment offered anew.
  using Shown = std::function<std::u16string(std::u16string_view segment)>;
  using Offer = std::function<std::uint32_t(std::u16string_view shown)>;
  // The template line of a value: its codes as they are, a token for each segment. A copy's
  // segments take their original's identifiers; only new segments are offered. The decoded
  // override of a dimension's drawn copy comes from decode.
  void Build(std::u16string_view value, ValueKind kind, bool dimension_text, const Shown& shown,
             const Offer& offer, const std::function<std::u16string(const std::string&)>& decode,
             std::u16string& template_line, const std::vector<FieldSpan>* fields = nullptr);
  // Where the text fields' values stand in the template line Build made last.
  const std::vector<FieldSpan>& template_fields() const { return template_fields_; }

 private:
  const CopyOwners::Block* CurrentBlock() const;
  std::string OwnerKey() const;  // the table or dimension the value belongs to, or empty
  void Fresh(const std::vector<ValuePiece>& pieces, const Offer& offer,
             std::unordered_map<std::u16string, std::uint32_t>* record,
             std::u16string& template_line);
  bool DrawnDimension(const std::u16string& text_override, const Shown& shown, const Offer& offer,
                      std::unordered_map<std::u16string, std::uint32_t>& record,
                      std::u16string& template_line);

  void Gather();
  void FindCell(const CopyOwners::Block& block, const Shown& shown,
                const std::function<std::u16string(const std::string&)>& decode);

  bool on_ = false;
  std::function<CopyOwners()> gather_;
  bool gathered_ = false;
  CopyOwners owners_;
  // The segments offered for each owner: their shown text and identifier.
  std::unordered_map<std::string, std::unordered_map<std::u16string, std::uint32_t>> offered_;
  // Where the main scan stands.
  bool section_start_ = false, in_blocks_ = false, block_start_ = false;
  std::string block_;          // the block being defined
  std::string object_;         // the current object's name
  std::string handle_;         // its handle
  std::uint64_t objects_ = 0;  // the objects read so far
  std::vector<ValuePiece> pieces_, copy_pieces_;
  std::vector<FieldSpan> template_fields_;
  std::vector<std::u16string> shown_;
  // The cells of the tables whose drawn copies were read, by the text the translator sees in
  // them (their segments joined with U+0000): the first cell of each text, its row and column.
  using CellPlace = std::pair<int, int>;
  std::unordered_map<std::string, std::unordered_map<std::u16string, CellPlace>> shown_cells_;
  const CellPlace* cell_ = nullptr;  // the cell the value last built draws
  std::string cell_table_;
};

}  // namespace verbadraft
