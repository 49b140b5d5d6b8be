#include "roundtrip/languages.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace verbadraft {

namespace {

// The form of a tag, for the ones refused.
constexpr const char* kForm =
    "a tag names a language, then a script or a region if needed, joined by hyphens, as BCP 47 "
    "writes them: de-DE, zh-Hans, sr-Latn-RS";

std::string Utf8(const UChar* text, int32_t length) {
  std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// What ICU calls a part of a locale in English; a part it does not know comes back as its code.
template <typename Display>
std::string PartName(const char* locale, Display display) {
  UChar name[160];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = display(locale, "en", name, 160, &status);
  return U_FAILURE(status) ? std::string() : Utf8(name, n);
}

// The locale ICU reads from a tag, when the whole tag is well formed.
std::string LocaleOf(std::string_view tag) {
  if (tag.empty() || tag.size() > 100) return {};
  const std::string text(tag);
  char locale[160];
  int32_t parsed = 0;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = uloc_forLanguageTag(text.c_str(), locale, sizeof locale, &parsed, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING ||
      parsed != static_cast<int32_t>(text.size()) || n <= 0)
    return {};
  return std::string(locale, static_cast<std::size_t>(n));
}

// The tag in BCP 47's own form when it names a language, script and region that exist.
std::string ValidTag(std::string_view given) {
  const std::string locale = LocaleOf(given);
  if (locale.empty()) return {};
  char part[16];
  auto get = [&](auto getter) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = getter(locale.c_str(), part, sizeof part, &status);
    return U_FAILURE(status) ? std::string("?") : std::string(part, static_cast<std::size_t>(n));
  };
  const std::string language = get(uloc_getLanguage), script = get(uloc_getScript),
                    region = get(uloc_getCountry);
  // Names of 5 to 8 letters are well formed but registered for no language.
  if (language.size() < 2 || language.size() > 3) return {};
  if (PartName(locale.c_str(), uloc_getDisplayLanguage) == language) return {};
  if (!script.empty() && PartName(locale.c_str(), uloc_getDisplayScript) == script) return {};
  if (!region.empty() && PartName(locale.c_str(), uloc_getDisplayCountry) == region) return {};
  char tag[160];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = uloc_toLanguageTag(locale.c_str(), tag, sizeof tag, true, &status);
  if (U_FAILURE(status) || n <= 0) return {};
  return std::string(tag, static_cast<std::size_t>(n));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The tag the text most likely means: the same with hyphens for underscores, or the language
// whose English name it is ("Russian": ru).
std::string Suggestion(std::string_view given) {
  std::string hyphens(given);
  std::replace(hyphens.begin(), hyphens.end(), '_', '-');
  if (hyphens != given) return ValidTag(hyphens);
  const std::string name = Lower(given);
  for (const char* const* code = uloc_getISOLanguages(); *code != nullptr; ++code)
    if (Lower(PartName(*code, uloc_getDisplayLanguage)) == name) return ValidTag(*code);
  return {};
}

}  // namespace

LanguageTag CheckLanguageTag(std::string_view given) {
  LanguageTag result;
  result.tag = ValidTag(given);
  if (!result.tag.empty()) return result;
  const std::string suggested = Suggestion(given);
  result.problem.assign(1, '"');
  result.problem.append(given).append("\" is not a language tag");
  if (!suggested.empty()) result.problem.append(" (give ").append(suggested).append(")");
  result.problem.append(": ").append(kForm);
  return result;
}

std::string LanguageName(std::string_view tag) {
  const std::string locale = LocaleOf(tag);
  return locale.empty() ? std::string() : PartName(locale.c_str(), uloc_getDisplayName);
}

void ScriptTally::Add(std::u16string_view text) {
  const auto* s = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(s, i, length, c);
    if (c < 0x41 || !u_isalpha(c)) continue;
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(c, &status)) {
      case USCRIPT_LATIN:
        ++letters_[kLatin];
        break;
      case USCRIPT_CYRILLIC:
        ++letters_[kCyrillic];
        break;
      case USCRIPT_GREEK:
        ++letters_[kGreek];
        break;
      case USCRIPT_HEBREW:
        ++letters_[kHebrew];
        break;
      case USCRIPT_ARABIC:
        ++letters_[kArabic];
        break;
      case USCRIPT_THAI:
        ++letters_[kThai];
        break;
      case USCRIPT_HAN:
        ++letters_[kHan];
        break;
      case USCRIPT_HIRAGANA:
      case USCRIPT_KATAKANA:
      case USCRIPT_KATAKANA_OR_HIRAGANA:
        ++letters_[kKana];
        break;
      case USCRIPT_HANGUL:
        ++letters_[kHangul];
        break;
      default:
        break;
    }
  }
}

std::string ScriptTally::Language() const {
  // Japanese writes Chinese characters among kana: the two count as one script, Japanese when
  // kana are at least a tenth of it (a Chinese text holds none, or a stray one).
  auto counts = letters_;
  const std::size_t cjk = counts[kHan] + counts[kKana];
  counts[kHan] = cjk;
  counts[kKana] = 0;
  const auto most = std::max_element(counts.begin(), counts.end());
  if (*most == 0) return "en-US";
  switch (static_cast<Script>(most - counts.begin())) {
    case kCyrillic:
      return "ru";
    case kGreek:
      return "el";
    case kHebrew:
      return "he";
    case kArabic:
      return "ar";
    case kThai:
      return "th";
    case kHan:
      return letters_[kKana] * 10 >= cjk ? "ja" : "zh";
    case kHangul:
      return "ko";
    default:
      return "en-US";
  }
}

}  // namespace verbadraft
