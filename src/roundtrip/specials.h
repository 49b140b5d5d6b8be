// The special codes of a text that a translator reads as characters: the degree, plus-minus and
// diameter codes %%d %%p %%c, %%nnn and %%% of texts, and the non-breaking space "\~" of
// paragraph texts; the underline and overline toggles %%u %%o and the caret codes of control
// characters (^I, ^J...) are codes to keep. The XLIFF units show them so, and the rebuild puts
// the characters back as the codes every CAD program reads.
#pragma once

#include <map>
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

// A character of a text as the translator reads it, and how the drawing's text spelled it: the
// character itself, or the special ("%%d", "%%D", "%%176", "%%%", "\~") it was read from.
struct Spelled {
  char16_t shown;
  std::u16string spelling;
};

// How a rebuild spells a character that the drawing's text does not say how to: the degree,
// plus-minus and diameter signs as %%d %%p %%c, in paragraph texts the non-breaking space as
// the code "\~", any other character as itself.
std::u16string DefaultSpelling(char16_t c, TextKind kind);

// The spelling of each character of a segment's text, codes left out, appended to out in order.
void NoteSpellings(std::u16string_view text, TextKind kind, const CodePage* page,
                   std::vector<Spelled>& out);

// The spellings a unit's rebuild needs so that an untouched text comes back as the drawing
// wrote it: for every character the drawing wrote as a special somewhere in the unit, or that
// a rebuild writes as one, each occurrence in order: the character, the length of its spelling
// as one digit, the spelling ("°3%%D°1°").
// Empty when every character is spelled as a rebuild spells it anyway.
std::u16string SpellingsText(const std::vector<Spelled>& spelled, TextKind kind);

// A unit's spellings (SpellingsText) as a rebuild takes them: each occurrence of a character in
// the translation gets the spelling of the same occurrence in the source, past the source's
// last one its last spelling.
class Spellings {
 public:
  explicit Spellings(std::u16string_view text);
  // The spelling of the character's next occurrence; null for a character the source did not
  // spell.
  const std::u16string* Next(char16_t c);

 private:
  struct Queue {
    std::vector<std::u16string> spellings;
    std::size_t next = 0;
  };
  std::map<char16_t, Queue> queues_;
};

// Translated text back in the drawing's form, appended to out: each character as `spellings`
// says, where it says; otherwise the degree, plus-minus and diameter signs as %%d %%p %%c, and
// in paragraph texts the non-breaking space as the code "\~".
void WriteSpecials(std::u16string_view text, TextKind kind, std::vector<TextPiece>& out,
                   Spellings* spellings = nullptr);

}  // namespace verbadraft
