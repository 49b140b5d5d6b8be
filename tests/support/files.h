// Small helpers for tests that write drawings and translation files into a temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "codec/utf8.h"

namespace verbadraft::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("verbadraft-test-" + std::to_string(std::random_device{}()) + "-" +
             std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// DXF lines joined with the given line end.
inline std::string Lines(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + eol;
  return s;
}

// A UTF-16LE file's content (after its byte-order mark) as UTF-8, CR LF kept.
inline std::string ReadUtf16(const std::string& path) {
  std::string b = ReadBytes(path);
  if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') b.erase(0, 2);
  std::u16string s;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    s.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                      (static_cast<unsigned char>(b[i + 1]) << 8)));
  return utf8::Encode(s);
}

// Writes UTF-8 text as a UTF-16LE file with byte-order mark.
inline void WriteUtf16(const std::string& path, const std::string& text) {
  std::u16string s = utf8::Decode(text);
  std::string b = "\xFF\xFE";
  for (char16_t c : s) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  WriteBytes(path, b);
}

}  // namespace verbadraft::testing
