/*
 * Maps lower-cased style names to Style records, learned one STYLE record at a time, and resolves
 * a text's style name to one of them, falling back to the "standard" entry or to an empty default
 * Style.
 */
#include "layout/style_table.h"

#include "codec/numbers.h"
#include "codec/utf8.h"
#include "layout/fonts.h"

namespace verbadraft::layout {

void StyleTable::Learn(const std::vector<ReviewGroup>& object,
                       const std::function<std::u16string(std::string_view)>& decode) {
  Style style;
  std::string name;
  bool acad = false;
  for (const ReviewGroup& g : object) {
    switch (g.code) {
      case 2:
        name = utf8::Encode(decode(g.value));
        break;
      case 3:
        style.file = utf8::Encode(decode(g.value));
        break;
      case 4:
        style.big_font = utf8::Encode(decode(g.value));
        break;
      case 40:
        style.height = LeadingNumberOr(g.value, 0);
        break;
      case 41:
        style.width_factor = LeadingNumberOr(g.value, 1);
        break;
      case 1001:
        // Only inside an "ACAD" extended-data block does the first 1000 string become the family;
        // a later 1001 of another name ends that block.
        acad = g.value == "ACAD";
        break;
      case 1000:
        if (acad && style.family.empty()) style.family = utf8::Encode(decode(g.value));
        break;
      default:
        break;
    }
  }
  if (!name.empty()) styles_[AsciiLower(name)] = style;
}

const Style& StyleTable::Of(const std::string& name) {
  static const Style kNone;
  const std::string key = AsciiLower(name.empty() ? "Standard" : name);
  if (const auto it = styles_.find(key); it != styles_.end()) return it->second;
  // Unfound names are kept as written, not lower-cased; while the table is empty nothing is
  // recorded.
  if (!name.empty() && !styles_.empty()) missing_.insert(name);
  const auto standard = styles_.find("standard");
  return standard != styles_.end() ? standard->second : kNone;
}

}  // namespace verbadraft::layout
