// The DXF text codecs: a drawing's raw values to Unicode text and back.
//
// A raw value is one drawing line as bytes. Drawings above version 1018 hold UTF-8; older ones
// hold their code page (the one $DWGCODEPAGE names) with "\U+XXXX" escapes for what it lacks.
#pragma once

#include <string>
#include <string_view>

#include "codec/codepage.h"
#include "codec/error.h"

namespace verbadraft {

// Whether a drawing of this version stores its text as UTF-8 (1018 itself does not).
constexpr bool IsUtf8Version(int ver) { return ver > 1018; }

// The code page the text of a drawing of this version is written in.
const CodePage& DrawingEncoding(int ver, const CodePage& ansi);

// basInCodePage: bytes and text through a code page, each stopping at its first NUL.
namespace basInCodePage {
std::string ToCodePage(std::u16string_view text, const CodePage& page);
std::u16string FromCodePage(std::string_view bytes, const CodePage& page);
}  // namespace basInCodePage

// A raw value as text: UTF-8 above 1018, the code page otherwise. A NUL byte is kept as U+0000.
std::u16string Decodificar(std::string_view x, int ver, const CodePage& ansi);
void DecodificarAppend(std::string_view x, int ver, const CodePage& ansi, std::u16string& out);
// The bytes of a raw value read as UTF-8, up to its first NUL byte.
std::u16string DecodeUTF8(std::string_view cnvUni);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char16_t c);

// Turns every "\U+XXXX" escape into the one code unit it stands for. Throws Error on an escape
// whose digits are not hexadecimal. With keep_line_breaks, escapes of CR and LF stay as they
// are, so that a decoded text stays on one line.
std::u16string Uni(std::u16string_view text, bool keep_line_breaks = false);
// Whether the text at `at` starts with "\U+" but not with an escape Uni can read.
bool IsMalformedEscape(std::u16string_view text, std::size_t at);

// Text as the bytes of a drawing of this version: UTF-8 above 1018 (U+0000 as a NUL byte), else
// the code page, throwing Error for a character the page cannot hold.
std::string Codificar(std::u16string_view x, int ver, const CodePage& ansi);
void CodificarAppend(std::u16string_view x, int ver, const CodePage& ansi, std::string& out);
// The UTF-8 bytes of text followed by as many NUL bytes.
std::string EncodeUTF8(std::u16string_view cnvUni);

// Writes every code unit of 256 and above as "\U+XXXX", and every code unit below 256 that
// the drawing's encoding does not hold as that very character too.
std::u16string Uni2(std::u16string_view text, const CodePage& encoding);
void Uni2Append(std::u16string_view text, const CodePage& encoding, std::u16string& out);
// Two upper-case hexadecimal digits.
std::u16string Hex2(unsigned value);

// Text the drawing's encoding can hold: unchanged for UTF-8, else with "\U+" escapes for the
// characters the code page lacks (any of them, below 256 or not).
std::u16string EscapeUnheld(std::u16string_view text, const CodePage& encoding);
void EscapeUnheldAppend(std::u16string_view text, const CodePage& encoding, std::u16string& out);

// Text as the bytes of a drawing of this version, each character in the drawing's own encoding
// where it holds it (UTF-8 above 1018, the code page otherwise) and as a "\U+XXXX" escape
// where it does not; never fails for want of a character.
void CodificarHeldAppend(std::u16string_view x, int ver, const CodePage& ansi, std::string& out);

}  // namespace verbadraft
