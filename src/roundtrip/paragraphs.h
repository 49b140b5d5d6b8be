// How a value's template line falls into paragraphs and formatting codes. Extraction offers each
// paragraph of a paragraph text as a unit of its own, and the rebuild puts the units back
// between the same paragraph breaks: both cut a template line here, alike.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace verbadraft {

// A run of formatting characters cut into its codes, each ending where the value segmentation
// ends a formatting code; a dimension's measurement "<>" is a code of its own, and so is a
// paragraph break "\P" that ends a longer code ("{\P", "\fArial\P").
std::vector<std::u16string_view> SplitCodes(std::u16string_view run);

// Whether the template line holds an identifier token ("##" six digits "##") at k.
bool IsTokenAt(std::u16string_view line, std::size_t k);

// Whether a value of this group code can be a template line. Extraction takes text only from
// codes 1, 4, 302 and 304 (the chunks before a long text are held back and written empty), so
// what reads as a token in any other value (an object's name, the tail after the drawing) is
// the drawing's own and passes through.
constexpr bool MayHoldTokens(int group_code) {
  return group_code == 1 || group_code == 4 || group_code == 302 || group_code == 304;
}

// Whether the formatting run between two text segments of a paragraph text is a paragraph
// break inside a sentence, which stays in one segment: the run is one "\P" with nothing but
// non-breaking spaces "\~" around it, the text before it does not end (spaces and
// non-breaking spaces aside) in ".", ":", ";", "!", "?" or a closing bracket, and the text
// after it begins, after any spaces or non-breaking spaces, with a lower-case letter. A drafter
// breaks such a sentence to wrap it; the translator gets it whole and moves the break.
bool BreakInsideSentence(std::u16string_view before, std::u16string_view run,
                         std::u16string_view after);

// A paragraph of a value: its part of the template line (codes and tokens, without the breaks
// around it), whether it holds text (a token), and its number among those that do (from 1; 0
// when the value has only one such paragraph and is offered whole).
struct TemplateParagraph {
  std::u16string_view span;
  bool text = false;
  int number = 0;
};

// The value's part of its template line from the first token to its end, cut at the
// paragraph breaks "\P" between its codes: the paragraphs in order, each break standing
// between two of them.
std::vector<TemplateParagraph> Paragraphs(std::u16string_view span);

}  // namespace verbadraft
