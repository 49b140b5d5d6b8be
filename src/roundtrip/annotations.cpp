// The annotation objects' state: which of their values hold text, by the group codes and value
// lines that open and close their parts.
#include "roundtrip/annotations.h"

#include "roundtrip/scanner.h"

namespace verbadraft {

// Object names whose text the annotation choice takes.
AnnotationTracker::Annotation AnnotationTracker::AnnotationOf(std::string_view name) {
  if (name == "DIMENSION" || name == "ARC_DIMENSION" || name == "LARGE_RADIAL_DIMENSION")
    return Annotation::kDimension;
  if (name == "MULTILEADER" || name == "MLEADER") return Annotation::kMultileader;
  if (name == "ACAD_TABLE") return Annotation::kTable;
  if (name == "TABLECONTENT") return Annotation::kTableContent;
  return Annotation::kNone;
}

AnnotationTracker::Pending AnnotationTracker::TextAfter(int code) const {
  switch (annotation_) {
    case Annotation::kNone:
      break;
    case Annotation::kDimension:
      if (code == 1) return Pending::kOverride;
      break;
    case Annotation::kMultileader:
      // The text stands in the context data itself (inside a leader, 304 opens a leader
      // line); the attribute values of a block content follow the context data.
      if (code == 304 && leader_depth_ == 1) return Pending::kValue;
      if (code == 302 && leader_depth_ == 0 && context_seen_) return Pending::kValue;
      break;
    case Annotation::kTable:
    case Annotation::kTableContent:
      // A cell value holds its string in code 1 (after any chunks) and the string it shows
      // in code 302; older tables list each cell's text as code 1 after the AcDbTable marker.
      // Elsewhere in these objects codes 1 and 302 name the parts of the table's data.
      if (in_value_ ? value_is_text_
                    : annotation_ == Annotation::kTable && table_cells_ && code != 302) {
        if (code == 1 || code == 302) return Pending::kValue;
        if (code == 2 || code == 3) return Pending::kChunk;
      }
      break;
  }
  return Pending::kNone;
}

void AnnotationTracker::Follow(int code, std::string_view line) {
  if (code == 0) {
    annotation_ = AnnotationOf(line);
    if (annotation_ != Annotation::kNone && host_ != nullptr && !host_->Option(Flag::kAnnotations))
      annotation_ = Annotation::kNone;
    leader_depth_ = 0;
    context_seen_ = table_cells_ = in_value_ = false;
    table_columns_ = 0;
    table_cell_ = -1;
    return;
  }
  if (annotation_ == Annotation::kMultileader) {
    if (code == 300 && line == "CONTEXT_DATA{") {
      leader_depth_ = 1;
      context_seen_ = true;
    } else if ((leader_depth_ == 1 && code == 302 && line == "LEADER{") ||
               (leader_depth_ == 2 && code == 304 && line == "LEADER_LINE{")) {
      ++leader_depth_;
    } else if (leader_depth_ > 0 && line == "}" && (code == 301 || code == 303 || code == 305)) {
      --leader_depth_;
    }
  } else if (annotation_ == Annotation::kTable || annotation_ == Annotation::kTableContent) {
    if (code == 100 && line == "AcDbTable") {
      table_cells_ = true;
    } else if (table_cells_ && !in_value_ && code == 92 && table_columns_ == 0) {
      table_columns_ = GroupCode(line);  // the number of columns, before the first cell
    } else if (table_cells_ && !in_value_ && code == 171) {
      ++table_cell_;  // each cell of the table starts with its type
    } else if ((code == 300 && line == "VALUE") || (code == 301 && line == "CELL_VALUE")) {
      in_value_ = true;
      value_is_text_ = true;
    } else if (in_value_ && (code == 304 || code == 309)) {
      in_value_ = false;  // ACVALUE_END, or the end of the cell content that holds it
    } else if (in_value_ && code == 90) {
      // The data type: numbers, dates and points are shown as their format makes them.
      const int type = GroupCode(line);
      value_is_text_ = type == 0 || type == 4 || type == 512;  // unknown, string, general
    }
  }
}

void AnnotationTracker::Cell(int& row, int& column) const {
  row = column = 0;
  if (annotation_ == Annotation::kTable && table_cell_ >= 0 && table_columns_ > 0) {
    row = table_cell_ / table_columns_ + 1;
    column = table_cell_ % table_columns_ + 1;
  }
}

}  // namespace verbadraft
