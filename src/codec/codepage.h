// basInCodePage: the code pages a drawing's text can be written in, behind one small type.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace verbadraft {

// One 8-bit or double-byte Windows code page, or UTF-8. Decoding never fails; encoding a
// character the code page cannot hold throws Error (never a silent "?" or 0x1A).
class CodePage {
 public:
  // The code page a drawing's $DWGCODEPAGE value names (ANSI_1250..ANSI_1258, ANSI_874,
  // ANSI_932, ANSI_936, ANSI_949, ANSI_950, any case); Windows-1252 for anything else.
  static std::shared_ptr<const CodePage> ForDwgCodePage(std::string_view value);
  // By Windows number (1252, 1251, 932, 65001...); nullptr for one we do not carry.
  static std::shared_ptr<const CodePage> ForNumber(int number);
  static std::shared_ptr<const CodePage> Utf8();
  // The code page that plays the system ANSI code page when a drawing names none.
  static std::shared_ptr<const CodePage> SystemAnsi();

  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  int number() const { return number_; }
  const std::string& name() const { return name_; }
  bool is_utf8() const { return number_ == 65001; }
  bool is_single_byte() const { return single_byte_; }

  // Appends the text of bytes to out. Undecodable UTF-8 or double-byte sequences become U+FFFD.
  void DecodeAppend(std::string_view bytes, std::u16string& out) const;
  std::u16string Decode(std::string_view bytes) const;
  // Appends the bytes of text to out; throws Error naming the first character not held.
  void EncodeAppend(std::u16string_view text, std::string& out) const;
  std::string Encode(std::u16string_view text) const;
  // Whether the code page holds this very code unit below 256 (writes it and reads it back).
  bool HoldsLatin1(char16_t unit) const { return unit < 256 && holds_latin1_[unit]; }
  // Whether the code page writes this one code unit (a surrogate never, alone): a table look-up
  // for UTF-8 and single-byte pages, an encoding try for double-byte ones.
  bool Holds(char16_t unit) const;

 private:
  CodePage(int number, std::string name, const char* icu_name);
  friend struct CodePageFactory;

  int number_;
  std::string name_;
  bool single_byte_ = false;
  std::array<char16_t, 256> to_unicode_{};  // single-byte pages
  std::vector<std::int16_t> from_unicode_;  // single-byte pages: 65536 entries, -1 = none
  std::array<bool, 256> holds_latin1_{};
  struct Icu;
  std::unique_ptr<Icu> icu_;  // double-byte pages
};

}  // namespace verbadraft
