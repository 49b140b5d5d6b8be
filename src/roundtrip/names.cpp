#include "roundtrip/names.h"

#include <filesystem>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/streams.h"

namespace verbadraft {

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + kSeparator + name;
}

std::string DropLastChars(const std::string& path, std::size_t n) {
  std::u16string text = utf8::Decode(path);
  if (text.size() <= n) throw Error("The name is too short to form the names beside it", path);
  return utf8::Encode(std::u16string_view(text).substr(0, text.size() - n));
}

bool filecheck(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(path), ec);
}

}  // namespace verbadraft
