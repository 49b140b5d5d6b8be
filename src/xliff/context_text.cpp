#include "xliff/context_text.h"

#include <cmath>
#include <optional>
#include <string>

#include "codec/numbers.h"

namespace verbadraft::xliff {

namespace {

std::u16string Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return std::u16string(s);
}

std::u16string Kind(const ValueContext& c) {
  const std::u16string& o = c.object;
  // A table's cell is offered in its drawn copy, the first in the file, and named by the
  // table and the cell as the translator finds them in the CAD program.
  if (o == u"ACAD_TABLE" || o == u"TABLECONTENT" || !c.table.empty()) {
    std::u16string s = u"Table cell";
    if (c.row > 0) {
      const std::string at =
          ", row " + std::to_string(c.row) + ", column " + std::to_string(c.column);
      s += std::u16string(at.begin(), at.end());
    }
    const std::u16string& table = c.table.empty() ? c.handle : c.table;
    if (!table.empty()) s += u" of table " + table;
    return s;
  }
  if (o == u"TEXT") return u"Single-line text";
  if (o == u"MTEXT") return u"Paragraph text";
  if (o == u"ATTRIB") {
    std::u16string s = u"Attribute " + c.name;
    if (!c.insert.empty()) s += u" of block " + c.insert;
    return s;
  }
  if (o == u"ATTDEF") return u"Attribute definition " + c.name;
  if (o == u"DIMENSION" || o == u"ARC_DIMENSION" || o == u"LARGE_RADIAL_DIMENSION")
    return u"Dimension text override";
  // The objects of the choice "Multileaders, tables and dimensions": the name the translator
  // sees in the CAD program, not the DXF object name.
  if (o == u"MULTILEADER" || o == u"MLEADER")
    return c.insert.empty() ? u"Multileader text" : u"Multileader attribute of block " + c.insert;
  if (o.empty()) return u"Object";
  return o + u" object";
}

// A coordinate as a person reads it: rounded to 4 decimals, without trailing zeros; a value
// that is no number as it stands.
std::u16string Coordinate(std::u16string_view value) {
  const std::u16string trimmed = Trimmed(value);
  std::string ascii;
  for (char16_t c : trimmed) {
    if (c >= 0x80) return trimmed;
    ascii.push_back(static_cast<char>(c));
  }
  const auto v = ascii.starts_with('+') ? std::nullopt : ParseNumber(ascii);
  if (!v || !std::isfinite(*v)) return trimmed;
  const std::string s = FormatTrimmed(*v, 4);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

std::u16string ContextPlace(const ValueContext& c) {
  if (!c.block.empty()) return u"block " + c.block;
  if (c.paper_space || (!c.layout.empty() && c.layout != u"Model"))
    return c.layout.empty() ? u"paper space" : u"layout " + c.layout;
  return u"model space";
}

std::u16string ContextPosition(const ValueContext& c) {
  if (c.x.empty()) return {};
  std::u16string s = Coordinate(c.x);
  if (!c.y.empty()) s += u", " + Coordinate(c.y);
  if (!c.z.empty()) s += u", " + Coordinate(c.z);
  return s;
}

std::u16string ContextNote(const ValueContext& c, std::u16string_view place,
                           std::u16string_view at) {
  std::u16string s = Kind(c);
  if (!c.layer.empty()) {
    s += u"; layer ";
    s += c.layer;
  }
  s += u"; ";
  s += place;
  if (!at.empty()) {
    s += u"; at ";
    s += at;
  }
  return s;
}

std::u16string DescribeContext(const ValueContext& c) {
  return ContextNote(c, ContextPlace(c), ContextPosition(c));
}

}  // namespace verbadraft::xliff
