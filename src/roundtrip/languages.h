// Languages as XLIFF files name them: BCP 47 tags checked against ICU's own lists of languages,
// scripts and regions, their English names for the Options, and the language a drawing's texts
// are written in when its code page names none.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace verbadraft {

struct LanguageTag {
  std::string tag;      // the tag as BCP 47 writes it ("de-DE", "zh-Hans"); empty when refused
  std::string problem;  // why it was refused, naming the form a tag takes; empty when taken
};

// Checks a tag as typed ("de-de" is taken as "de-DE"). Refused: a language name ("Russian"), a
// tag with underscores ("de_DE"), a language, script or region that does not exist. The problem
// suggests the tag when the text names a language or only needs hyphens.
LanguageTag CheckLanguageTag(std::string_view given);

// The English name of a tag that CheckLanguageTag takes: "German (Germany)" for "de-DE".
std::string LanguageName(std::string_view tag);

// Counts the letters of texts by script, to tell the language of a drawing whose code page
// names none: the script of most letters gives ru (Cyrillic), el, he, ar, th, ko (Hangul), ja
// (Chinese characters among kana) or zh; Latin, others and no letters give en-US.
class ScriptTally {
 public:
  void Add(std::u16string_view text);
  std::string Language() const;

 private:
  enum Script { kLatin, kCyrillic, kGreek, kHebrew, kArabic, kThai, kHan, kKana, kHangul, kCount };
  std::array<std::size_t, kCount> letters_{};
};

}  // namespace verbadraft
