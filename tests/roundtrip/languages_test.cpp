// Language tags as they are typed in the CLI and the Options, and the language of a drawing's
// texts when its code page names none.
#include "roundtrip/languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verbadraft {
namespace {

TEST(LanguageTags, TakenInTheirOwnFormOrRefusedWithTheForm) {
  struct Row {
    std::string given, tag;  // tag empty: refused
    std::string suggested = {};
  };
  const std::vector<Row> rows = {
      {"de-DE", "de-DE"},
      {"zh-Hans", "zh-Hans"},
      {"sr-Latn-RS", "sr-Latn-RS"},
      {"es-419", "es-419"},
      {"fil", "fil"},
      {"DE-de", "de-DE"},  // tags know no case: written as BCP 47 writes them
      {"Russian", "", "ru"},
      {"german", "", "de"},
      {"de_DE", "", "de-DE"},
      {"xx", ""},       // no such language
      {"de-XY", ""},    // no such region
      {"en-Abcd", ""},  // no such script
      {"de-", ""},
      {"en--US", ""},
      {"und", ""},
      {"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    const LanguageTag checked = CheckLanguageTag(r.given);
    EXPECT_EQ(checked.tag, r.tag);
    EXPECT_EQ(checked.problem.empty(), !r.tag.empty());
    if (r.tag.empty()) {
      EXPECT_NE(checked.problem.find("\"" + r.given + "\" is not a language tag"),
                std::string::npos)
          << checked.problem;
      EXPECT_NE(checked.problem.find("de-DE, zh-Hans, sr-Latn-RS"), std::string::npos);
      const std::string give = r.suggested.empty() ? "(give " : "(give " + r.suggested + ")";
      EXPECT_EQ(checked.problem.find(give) != std::string::npos, !r.suggested.empty())
          << checked.problem;
    }
  }
  EXPECT_EQ(LanguageName("de-DE"), "German (Germany)");
  EXPECT_EQ(LanguageName("sr-Latn-RS"), "Serbian (Latin, Serbia)");
}

TEST(LanguageTags, TheScriptOfMostLettersNamesTheLanguage) {
  const std::vector<std::pair<std::vector<std::u16string>, std::string>> rows = {
      {{u"\u0414\u0430\u0442\u0430", u"A3", u"\u041C\u0430\u0441\u0441\u0430"}, "ru"},
      {{u"\u03A3\u03C7\u03AD\u03B4\u03B9\u03BF"}, "el"},
      {{u"\u05EA\u05D5\u05DB\u05E0\u05D9\u05EA"}, "he"},
      {{u"\u0645\u062E\u0637\u0637"}, "ar"},
      {{u"\u0E41\u0E1C\u0E19\u0E1C\u0E31\u0E07"}, "th"},
      {{u"\u56FE\u7EB8\u540D\u79F0"}, "zh"},  // Chinese characters only
      {{u"\u56F3\u9762\u306E\u540D\u524D", u"\u30D1\u30A4\u30D7"}, "ja"},  // among kana
      {{u"\uB3C4\uBA74 \uBC88\uD638 (\u756A\u865F)"}, "ko"},  // Hangul among Chinese characters
      {{u"Floor plan", u"\u00D8 20 \u03BCm"}, "en-US"},       // a Greek sign in English text
      {{u"12.5", u"%%"}, "en-US"},                            // no letters
      {{}, "en-US"},
  };
  for (const auto& [texts, language] : rows) {
    ScriptTally tally;
    for (const auto& t : texts) tally.Add(t);
    EXPECT_EQ(tally.Language(), language) << language;
  }
}

}  // namespace
}  // namespace verbadraft
