// The Windows character set a "\f" font code names after "|c" (0 Western, 204 Cyrillic, 134
// Simplified Chinese...), which CAD programs use to pick the font's face for the text: a font
// code whose font the rebuild replaces takes the one of the translation's script.
#pragma once

#include <string_view>

namespace verbadraft {

// The character set of a text by its letters: the script of its first letter that is not
// Latin or, for Latin text, the letters only Central European, Turkish, Baltic or Vietnamese
// use; -1 for a text without letters.
int CharsetOf(std::u16string_view text);

}  // namespace verbadraft
