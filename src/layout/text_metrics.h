// The width of a text as a CAD program draws it, for fitting translations to their source's space
// and for drawing them in the preview alike.
//
// A single-line text (TEXT, attributes) is drawn in its style's font at its height and width
// factor; its value may hold the "%%" codes of such texts (%%d, %%p, %%c, %%nnn, and the
// toggles %%u, %%o, %%k, which draw no character). A paragraph text (MTEXT, and the texts of
// dimensions and multileaders, which are written alike) changes font, height, width factor and
// tracking inline ("\f", "\F", "\H", "\W", "\T"), stacks fractions ("\S1/2;"), breaks lines
// ("\P") and groups codes in braces, and is wrapped at its reference width where it has one.
// The oblique angle slants glyphs without moving them: it changes no advance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout/fonts.h"

namespace verbadraft::layout {

// How a text is drawn where no inline code says otherwise.
struct TextLook {
  Font* font = nullptr;
  double height = 1.0;        // code 40: the height of capital letters, in drawing units
  double width_factor = 1.0;  // code 41 of a single-line text, or of its style
  double oblique = 0.0;       // code 51, in degrees
};

// Widths are those of the text's font; a character the font lacks is measured in the font that
// draws it in its place (Font::Substitute).

// The advance width of a plain string (no codes of any kind), in drawing units.
double AdvanceWidth(const TextLook& look, std::u16string_view text);

// The characters of a text its font lacks, each once, in the order they first come.
std::u32string MissingCharacters(Font& font, std::u16string_view text);

// The width of a single-line text's value, its "%%" codes read as they draw.
double SingleLineWidth(const TextLook& look, std::u16string_view value);

// The characters a text lacks in one of the fonts it is drawn in.
struct MissingGlyphs {
  std::string font;  // Font::Describe()
  std::u32string characters;
};

struct ParagraphMeasure {
  std::vector<double> lines;  // the width of each drawn line, in drawing units
  std::vector<MissingGlyphs> missing;
  std::vector<std::string> substitutes;  // the fonts that measured characters in others' place
  double width() const;
};

// A paragraph text's value measured with its inline codes, "\f" and "\F" fonts found through
// the catalog. With a wrap width above 0 (an MTEXT's code 41) a line wider than it is wrapped
// at its last space, or between two CJK characters, as CAD programs wrap.
ParagraphMeasure MeasureParagraph(FontCatalog& fonts, const TextLook& look,
                                  std::u16string_view value, double wrap_width = 0);

// The characters of a single-line text's value its font lacks, "%%" codes read.
std::u32string MissingInSingleLine(Font& font, std::u16string_view value);

// The fonts that measure the characters of a single-line text's value its font lacks, each
// once, in the order met ("unicode.lff", "NotoSansCJK-Regular.ttc").
std::vector<std::string> SubstitutesInSingleLine(Font& font, std::u16string_view value);

}  // namespace verbadraft::layout
