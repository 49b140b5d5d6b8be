#include "roundtrip/names.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/streams.h"

namespace verbadraft {

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + kSeparator + name;
}

namespace {

// The length of the well-formed UTF-8 character at the start of bytes, or 0 when there is none.
std::size_t CharacterLength(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char b = at(0);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string DropLastChars(const std::string& path, std::size_t n) {
  // Where each character starts, and how many UTF-16 units lie before it.
  std::vector<std::pair<std::size_t, std::size_t>> starts;
  std::size_t units = 0;
  for (std::size_t i = 0; i < path.size();) {
    starts.emplace_back(i, units);
    const std::size_t length = CharacterLength(std::string_view(path).substr(i));
    units += length == 4 ? 2 : 1;
    i += length == 0 ? 1 : length;
  }
  if (units <= n) throw Error("The name is too short to form the names beside it", path);
  // The last character start that leaves at least n units behind it (a character of two units
  // is dropped whole rather than cut in half).
  std::size_t cut = 0;
  for (const auto& [at, before] : starts) {
    if (units - before < n) break;
    cut = at;
  }
  return path.substr(0, cut);
}

bool TargetExists(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(PathOf(path), ec);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string Shown(std::string_view text) { return utf8::Encode(utf8::Decode(text)); }

bool filecheck(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(path), ec);
}

}  // namespace verbadraft
