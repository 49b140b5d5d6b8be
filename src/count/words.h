// Palabras: the word rule that translators quote and bill by.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

#include "codec/codepage.h"
#include "roundtrip/host.h"

namespace verbadraft {

// The characters an ANSI code page can write. A separator the page cannot write would come out
// of the conversion as "?", and so counts as a word of its own.
class AnsiRepertoire {
 public:
  explicit AnsiRepertoire(const CodePage& page);
  // The repertoire of the system ANSI code page, built on first use.
  static const AnsiRepertoire& System();

  // A character above U+FFFF is held by no ANSI code page.
  bool Holds(char32_t c) const { return c < held_.size() && held_[c]; }

 private:
  std::bitset<0x10000> held_;
};

// The number of words of x: a word is a maximal run of the letters a to z (after lowercasing),
// hyphens and digits; "?" and every character the code page cannot write count one word each.
// A word that holds a digit counts only while the host's Flag::kNumbers (ignore words with
// numbers) is off; the flag is read as such a word ends. The count has no 16-bit limit.
std::int64_t Palabras(std::u16string_view x, Host& host, const AnsiRepertoire& ansi);
inline std::int64_t Palabras(std::u16string_view x, Host& host) {
  return Palabras(x, host, AnsiRepertoire::System());
}

}  // namespace verbadraft
