// The trans-unit of an extracted value: its text segments and the formatting codes between and
// after them, as the inline content of an XLIFF <source> or <target>.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verbadraft::xliff {

// A run of text or one inline element, with the code text it holds.
struct Inline {
  enum Kind { kText, kBpt, kEpt, kItOpen, kItClose, kPh, kOther };
  Kind kind = kText;
  std::u16string text;
  int id = 0;  // inline elements only; a <bpt> and its <ept> share theirs
  bool operator==(const Inline&) const = default;
};

struct SegmentText {
  std::uint32_t id;
  std::u16string text;
};

// The inline content of a value's unit: its template line from the first segment's token to
// the end, each token replaced by its segment's text and the formatting characters cut into
// codes. A code that opens a brace group pairs with the "}" that closes it as <bpt>/<ept>; a
// brace whose partner stands outside the unit is an <it>; every other code is a <ph>. A
// character XML cannot carry becomes a <ph> holding its "\U+XXXX" form. Empty when the value
// has no segment.
std::vector<Inline> BuildUnit(std::u16string_view template_line,
                              const std::vector<SegmentText>& segments);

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

// Whether any text run of the unit holds a letter.
bool HasLetter(const std::vector<Inline>& unit);

}  // namespace verbadraft::xliff
