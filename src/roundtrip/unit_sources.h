// The source texts of a drawing, for the values a translation file lacks: read from the drawing
// the trans2 file was extracted from (NAME.dxf beside NAME-trans1.xlf) when a rebuild first
// needs one, and used only where that drawing still gives the same template line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "roundtrip/host.h"
#include "roundtrip/translations.h"

namespace verbadraft {

class UnitSourceTexts {
 public:
  UnitSourceTexts(Host& host, std::string drawing) : host_(host), drawing_(std::move(drawing)) {}

  // Whether the drawing's extraction gives this template line on this line of the trans2
  // file: the segments of its tokens are then the drawing's own.
  bool Holds(std::uint64_t line_number, std::u16string_view line);
  // The source text of a segment.
  std::optional<std::u16string_view> Find(std::uint32_t id) { return texts_.Find(id); }

 private:
  void Load();
  Host& host_;
  std::string drawing_;
  bool loaded_ = false;
  Translations texts_;
  std::map<std::uint64_t, std::u16string> lines_;  // the template lines with tokens
};

}  // namespace verbadraft
