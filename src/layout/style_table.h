// The text styles of a drawing as its STYLE table names them, for measuring its texts: each
// style's font files, TrueType family, width factor and fixed height.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/review.h"

namespace verbadraft::layout {

struct Style {
  std::string file, big_font, family;  // UTF-8
  double width_factor = 1.0, height = 0.0;
};

class StyleTable {
 public:
  // Learns one STYLE record; `decode` turns its names' bytes into text.
  void Learn(const std::vector<ReviewGroup>& object,
             const std::function<std::u16string(std::string_view)>& decode);
  // The style a text names: Standard for a text that names none, and, as CAD programs draw
  // it, for one whose style is missing (which is then remembered in missing()).
  const Style& Of(const std::string& name);
  const std::set<std::string>& missing() const { return missing_; }

 private:
  std::map<std::string, Style> styles_;  // by lower-case name
  std::set<std::string> missing_;
};

}  // namespace verbadraft::layout
