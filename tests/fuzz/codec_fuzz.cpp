// The codecs on any raw value and any text, in every code page a drawing can name and in both
// kinds of drawing version. The first byte of the input picks the code page and the version;
// the rest is a raw value, and read as UTF-16 units, a text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/codec.h"

using namespace verbadraft;

namespace {

constexpr int kPages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257,
                          1258, 874,  932,  936,  949,  950,  65001};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const auto ansi = CodePage::ForNumber(kPages[(pick & 0x7F) % std::size(kPages)]);
  if (ansi == nullptr) Broken("a code page a drawing can name is missing");
  const int ver = pick & 0x80 ? 1021 : 1015;
  const CodePage& encoding = DrawingEncoding(ver, *ansi);
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

  // Reading: a raw value always decodes; escapes decode or fail with the project's error.
  const std::u16string decoded = Decodificar(raw, ver, *ansi);
  try {
    Uni(decoded);
    Uni(decoded, true);
  } catch (const Error&) {
  }

  // Writing back what was read: every character goes into the drawing, as itself or escaped,
  // and reads back the same.
  const std::u16string held = EscapeUnheld(decoded, encoding);
  std::string bytes;
  try {
    bytes = Codificar(held, ver, *ansi);
  } catch (const Error&) {
    Broken("text read from a drawing cannot be written back");
  }
  if (Decodificar(bytes, ver, *ansi) != held) Broken("a written value reads back changed");

  // Any text as re-construction writes it: escaped with Uni2, it goes into the drawing and
  // its escapes give the text back, unless the text itself holds "\U+", which the format
  // cannot tell from an escape.
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  if (text.find(u"\\U+") != std::u16string::npos) return 0;
  const std::u16string escaped = Uni2(text, encoding);
  try {
    bytes = Codificar(escaped, ver, *ansi);
  } catch (const Error&) {
    Broken("a text escaped for the drawing cannot be written");
  }
  const std::u16string back = Decodificar(bytes, ver, *ansi);
  if (back != escaped) Broken("an escaped text reads back changed");
  if (Uni(back) != text) Broken("the escapes do not give the text back");
  return 0;
}
