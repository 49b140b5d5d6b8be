// UTF-8 both ways, the encoding of drawings above version 1018 and of file names.
#pragma once

#include <string>
#include <string_view>

namespace verbadraft::utf8 {

// Each maximal ill-formed subsequence becomes one U+FFFD, as converters commonly do.
void DecodeAppend(std::string_view bytes, std::u16string& out);
// An unpaired surrogate is written as U+FFFD.
void EncodeAppend(std::u16string_view text, std::string& out);

inline std::u16string Decode(std::string_view bytes) {
  std::u16string s;
  DecodeAppend(bytes, s);
  return s;
}
inline std::string Encode(std::u16string_view text) {
  std::string s;
  EncodeAppend(text, s);
  return s;
}

}  // namespace verbadraft::utf8
