// The guard between a translation file and the drawing: no character a translator, a CAT tool
// or a crafted file puts into a text may end a drawing line or hide a control character in it.
// A line of a DXF drawing ends at a line feed, and a carriage return alone ends one for some
// readers: a line break written raw would make the rest of the text group codes and values of
// their own, new objects among them.
#pragma once

#include <string>
#include <string_view>

namespace verbadraft {

// How a value is read: a paragraph text breaks its lines with "\P" and writes a tab as "^I";
// every other value (single-line text, attribute, name, font) is one line.
enum class ValueKind { kParagraph, kOneLine };

// The kind of the value of this group code in an object of this name (its code-0 value): the
// paragraph texts are the MTEXT object's and those that CAD programs draw as one (dimension
// text overrides, multileader texts, table cells).
ValueKind KindOfValue(std::u16string_view object, int code);

// Whether a character breaks a line: CR, LF, NEL (U+0085), the line and paragraph separators.
constexpr bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A translated text as the rebuild writes it: each line break (CR LF counts as one) as "\P" in
// a paragraph text and as a space in any other value; a tab as "^I" in a paragraph text and as
// itself elsewhere; the backslash of a "\U+" without its four digits as "\U+005C", so that no
// reader of the drawing fails on the broken escape. Throws Error, naming the character, for U+0000
// and every other control character below U+0020; its cause ("holds the control character U+0001,
// ...") follows the caller's name for the text. Appends to out.
void GuardAppend(std::u16string_view text, ValueKind kind, std::u16string& out);
std::u16string Guarded(std::u16string_view text, ValueKind kind);
// Whether GuardAppend would change or refuse the text (most texts pass as they are).
bool NeedsGuard(std::u16string_view text);

// A drawing's own text as a translation file gives it to the translator: every character the
// guard would change or refuse as its "\U+XXXX" escape, which the drawing reads as the same
// character, and in a paragraph text a tab as "^I". Rebuilt untouched, the text is written
// back as the drawing reads it, and extracted again it comes out the same.
std::u16string ShownForTranslation(std::u16string_view text, ValueKind kind);

}  // namespace verbadraft
