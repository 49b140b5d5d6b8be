// The trans-unit of an extracted value: its text segments and the formatting codes between and
// after them, as the inline content of an XLIFF <source> or <target>.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/scanner.h"
#include "roundtrip/specials.h"

namespace verbadraft {
class CodePage;
}

namespace verbadraft::xliff {

// A run of text or one inline element, with the code text it holds.
struct Inline {
  enum Kind { kText, kBpt, kEpt, kItOpen, kItClose, kPh, kOther };
  Kind kind = kText;
  std::u16string text;
  int id = 0;          // inline elements only; a <bpt> and its <ept> share theirs
  bool field = false;  // a <ph> that holds a text field's value
  bool operator==(const Inline&) const = default;
};

struct SegmentText {
  std::uint32_t id;
  std::u16string text;
};

// The segments a value's template line holds the tokens of, taken off the front of the segments
// a scan has told so far (the scan tells a value's segments before the value).
std::vector<SegmentText> TakeSegmentsOf(std::deque<SegmentText>& told,
                                        std::u16string_view template_line);

// A unit of an extracted value: the whole value, or one of its paragraphs.
struct ValueUnit {
  int paragraph = 0;  // from 1 among the value's paragraphs with text; 0 for the whole value
  std::vector<Inline> content;
  // How the drawing spelled its specials, where a rebuild would spell them otherwise
  // (SpellingsText); carried in the unit's context for the rebuild.
  std::u16string spelling;
};

// How a value's text reads: its kind (special codes) and the code page that %%nnn names a
// character of (none: Latin-1).
struct UnitStyle {
  TextKind kind = TextKind::kName;
  const CodePage* page = nullptr;
  // Where text fields' values stand in the template line (ValueContext::fields), or none.
  const std::vector<FieldSpan>* fields = nullptr;
};

// The units of a value, from its template line and its segments (in token order), without
// writing anything: the line from the first segment's token on, cut into paragraphs at its
// breaks "\P", each paragraph with text one unit, the whole value one unit when only one
// paragraph has text. In a unit each token gives way to its segment's text, specials shown as
// their characters, and the formatting characters become inline elements: neighbouring codes
// with no text between them are one element holding at most one brace; one that opens a brace
// group pairs with the one that closes it as <bpt>/<ept>, a brace whose partner stands outside
// the unit is an <it>, every other code a <ph>; a text field's value is a <ph> of its own. A
// character XML cannot carry becomes a <ph> holding its "\U+XXXX" form. Empty when the value has no
// segment.
std::vector<ValueUnit> BuildUnits(std::u16string_view template_line,
                                  const std::vector<SegmentText>& segments, const UnitStyle& style);

// A line of text as inline content, codes and all read as text: the characters XML cannot carry
// as numbered <ph> elements holding their "\U+XXXX" forms (a trans1 text line as a CAT tool
// reads it).
std::vector<Inline> TextInlines(std::u16string_view text);

// Whether a code unit cannot stand in an XML 1.0 document as itself: the control characters
// but tab, U+FFFE and U+FFFF, and the carriage return, which XML parsers turn into a line feed.
// Surrogates are judged in pairs by the callers.
bool UnfitForXml(char16_t c);
// "\U+XXXX" for a code unit.
std::u16string EscapeOf(char16_t c);
// The code text of an inline element as written into the XML: the characters unfit for XML
// as their "\U+XXXX" forms (unpaired surrogates too), and back.
std::u16string CodeToXml(std::u16string_view code);
std::u16string CodeFromXml(std::u16string_view code);
// The character a <ph> stands for when it holds nothing but the "\U+XXXX" form of a character
// unfit for XML; 0 when it holds anything else.
char16_t CarriedCharacter(std::u16string_view ph);

// Whether the element is a paragraph break inside a sentence: a <ph> of its own, marked as a
// line break, which the translator may move or drop.
inline bool IsBreak(const Inline& e) { return e.kind == Inline::kPh && e.text == u"\\P"; }

// Whether any text run of the unit holds a letter.
bool HasLetter(const std::vector<Inline>& unit);

}  // namespace verbadraft::xliff
