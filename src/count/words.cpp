#include "count/words.h"

#include <unicode/uchar.h>

#include <string>

#include "codec/error.h"

namespace verbadraft {

AnsiRepertoire::AnsiRepertoire(const CodePage& page) {
  if (page.is_single_byte()) {
    // Every character a single-byte page writes is the reading of one of its 256 bytes.
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
    for (char16_t unit : page.Decode(bytes)) held_[unit] = true;
    return;
  }
  // A double-byte page: a character is held when it goes through the page and back unchanged.
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const char16_t unit = static_cast<char16_t>(c);
    try {
      held_[c] = page.Decode(page.Encode(std::u16string_view(&unit, 1))) == std::u16string(1, unit);
    } catch (const Error&) {
    }
  }
}

const AnsiRepertoire& AnsiRepertoire::System() {
  static const AnsiRepertoire system(*CodePage::SystemAnsi());
  return system;
}

std::int64_t Palabras(std::u16string_view x, Host& host, const AnsiRepertoire& ansi) {
  std::int64_t count = 0;
  bool in_word = false, has_digit = false;
  auto end_word = [&] {
    // The flag only decides words that hold a digit, so it is read for those alone.
    if (!has_digit || !host.Option(Flag::kNumbers)) ++count;
    in_word = has_digit = false;
  };
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = x[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && x[i + 1] >= 0xDC00 && x[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (x[i + 1] - 0xDC00);
      ++i;
    }
    // Simple case mapping, character by character: besides A to Z it brings a few characters
    // into the classes below (KELVIN SIGN to k) or into the code page (capital sharp s to ß).
    if (c >= u'A' && c <= u'Z') {
      c += u'a' - u'A';
    } else if (c >= 0x80) {
      c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    }
    if ((c >= u'a' && c <= u'z') || c == u'-') {
      in_word = true;
    } else if (c >= u'0' && c <= u'9') {
      in_word = has_digit = true;
    } else {
      if (c == u'?' || !ansi.Holds(c)) ++count;
      if (in_word) end_word();
    }
  }
  if (in_word) end_word();
  return count;
}

}  // namespace verbadraft
