// The objects of a drawing in order, the value of each group code 0, with its lines ended as a
// strict reader ends them (CR LF, LF or a lone CR): what no translation may change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verbadraft::testing {

inline std::vector<std::string> Objects(std::string_view drawing) {
  std::vector<std::string> objects;
  std::string code, line;
  bool code_position = true;
  auto end_line = [&] {
    if (code_position) {
      code = line;
    } else if (code.find_first_not_of(' ') != std::string::npos &&
               code.substr(code.find_first_not_of(' ')) == "0") {
      objects.push_back(line);
    }
    code_position = !code_position;
    line.clear();
  };
  for (std::size_t i = 0; i < drawing.size(); ++i) {
    if (drawing[i] == '\r' || drawing[i] == '\n') {
      if (drawing[i] == '\r' && i + 1 < drawing.size() && drawing[i + 1] == '\n') ++i;
      end_line();
    } else {
      line.push_back(drawing[i]);
    }
  }
  if (!line.empty()) end_line();
  return objects;
}

}  // namespace verbadraft::testing
