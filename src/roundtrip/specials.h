// The special codes of a text that a translator reads as characters: the degree, plus-minus and
// diameter codes %%d %%p %%c, %%nnn and %%% of texts, and the non-breaking space "\~" of
// paragraph texts; the underline and overline toggles %%u %%o and the caret codes of control
// characters (^I, ^J...) are codes to keep. The XLIFF units show them so, and the rebuild puts
// the characters back as the codes every CAD program reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verbadraft {

class CodePage;

// How an object's text is read: single-line texts and attributes, paragraph-formatted texts
// (paragraph texts, multileaders, table cells, dimension overrides), or any other value (names
// of layouts, styles...), which has no special codes.
enum class TextKind { kSingleLine, kParagraph, kName };
TextKind TextKindOf(std::u16string_view object);

// A piece of text, or a code to keep as it is.
struct TextPiece {
  bool code = false;
  std::u16string text;
  bool operator==(const TextPiece&) const = default;
};

// The character a translator reads for a code that stands alone in a paragraph text's
// template, such as "\~"; 0 for any other code.
char16_t CodeCharacter(std::u16string_view code, TextKind kind);

// A segment's text as the translator reads it: specials as their characters, the codes to keep
// as code pieces. A paragraph text's segment holds codes only where a paragraph break "\P"
// stands inside a sentence: the break is a code piece, the non-breaking spaces "\~" beside it
// characters. "%%nnn" is the character of byte nnn in the drawing's code page (page may be
// null: Windows-1252 is then taken as Latin-1).
std::vector<TextPiece> ShowSpecials(std::u16string_view text, TextKind kind, const CodePage* page);

// Translated text back in the drawing's form, appended to out: the degree, plus-minus and
// diameter signs as %%d %%p %%c, and in paragraph texts the non-breaking space as the code "\~".
void WriteSpecials(std::u16string_view text, TextKind kind, std::vector<TextPiece>& out);

}  // namespace verbadraft
