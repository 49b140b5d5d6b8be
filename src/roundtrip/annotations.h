// The annotation objects of the main scan: dimensions, multileaders, tables and table content,
// followed through the nesting of their parts to tell which of their values hold text to
// extract, and which table cell a value belongs to.
#pragma once

#include <string_view>

#include "roundtrip/host.h"

namespace verbadraft {

class AnnotationTracker {
 public:
  // What the value after a group-code line is: a leading chunk to hold back, a value to
  // extract, or a dimension's text, whose measurement placeholder stays in place.
  enum class Pending { kNone, kChunk, kValue, kOverride };

  // The annotation choice is read from the host at each object's start.
  explicit AnnotationTracker(Host& host) : host_(&host) {}
  // Always on: for the pass before the main scan, which runs only when the choice is on.
  AnnotationTracker() = default;

  // Which value, if any, the annotation choice takes after this group code of the object.
  Pending TextAfter(int code) const;
  // Follows the object names and the nesting inside multileaders and tables, by the value
  // lines that open and close their parts.
  void Follow(int code, std::string_view line);
  // Whether the current object is one the annotation choice takes text from.
  bool active() const { return annotation_ != Annotation::kNone; }
  // The row and column, from 1, of the table cell being read; 0 and 0 outside a table's cells.
  void Cell(int& row, int& column) const;

 private:
  enum class Annotation { kNone, kDimension, kMultileader, kTable, kTableContent };
  static Annotation AnnotationOf(std::string_view name);

  Host* host_ = nullptr;
  Annotation annotation_ = Annotation::kNone;
  int leader_depth_ = 0;        // multileader: 1 in the context data, 2 in a leader, 3 in a line
  bool context_seen_ = false;   // multileader: past the start of the context data
  bool table_cells_ = false;    // table: past the AcDbTable marker
  bool in_value_ = false;       // table: inside a cell value
  bool value_is_text_ = false;  // table: the cell value's data type holds text
  int table_columns_ = 0;       // table: its number of columns
  int table_cell_ = -1;         // table: the cell being read, from 0 in row order
};

}  // namespace verbadraft
