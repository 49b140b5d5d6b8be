/*
 * Picks a character set for a text by walking its code points and asking ICU for each letter's
 * script. Cyrillic, Greek, Hebrew, Arabic, Thai and Hangul decide at once, while kana and Han are
 * only noted and settled after the loop, so "漢字Привет" still returns 204 at П.
 */
#include "roundtrip/charset.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace verbadraft {

namespace {

bool In(std::u16string_view letters, char16_t c) {
  return letters.find(c) != std::u16string_view::npos;
}

}  // namespace

int CharsetOf(std::u16string_view text) {
  bool latin = false, kana = false, han = false;
  int latin_set = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    UChar32 c = text[i];
    // A lead surrogate followed by a trail is joined into one code point; an unpaired one is
    // looked at as it stands.
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
      c = U16_GET_SUPPLEMENTARY(c, text[++i]);
    // Digits, spaces and punctuation never decide the set.
    if (!u_isalpha(c)) continue;
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(c, &status)) {
      case USCRIPT_CYRILLIC:
        return 204;
      case USCRIPT_GREEK:
        return 161;
      case USCRIPT_HEBREW:
        return 177;
      case USCRIPT_ARABIC:
        return 178;
      case USCRIPT_THAI:
        return 222;
      case USCRIPT_HANGUL:
        return 129;
      case USCRIPT_HIRAGANA:
      case USCRIPT_KATAKANA:
        kana = true;
        break;
      case USCRIPT_HAN:
        han = true;
        break;
      case USCRIPT_LATIN: {
        latin = true;
        const auto u = static_cast<char16_t>(c);
        // Letters of one group of languages only; the first one met decides.
        if (latin_set != 0 || c > 0xFFFF) break;
        if (In(u"ğĞıİşŞ", u))
          latin_set = 162;
        else if (In(u"ąĄćĆęĘłŁńŃśŚźŹżŻčČďĎěĚňŇřŘšŠťŤůŮžŽőŐűŰăĂţŢ", u))
          latin_set = 238;
        else if (In(u"āĀēĒėĖģĢīĪįĮķĶļĻņŅūŪųŲ", u))
          latin_set = 186;
        else if (In(u"ơƠưƯđĐạẠảẢấẤầẦẩẨẫẪậẬắẮằẰẳẲẵẴặẶẹẸẻẺẽẼếẾềỀểỂễỄệỆỉỈịỊọỌỏỎốỐồỒổỔỗỖộỘớỚờỜởỞỡỠợỢụỤủ"
                    u"ỦứỨừỪửỬữỮựỰỳỲỵỴỷỶỹỸ",
                    u))
          latin_set = 163;
        break;
      }
      default:
        break;
    }
  }
  // Kana outranks Han: a text holding both returns 128.
  if (kana) return 128;
  if (han) return 134;
  // Latin text with none of the listed letters keeps latin_set at 0.
  return latin ? latin_set : -1;
}

}  // namespace verbadraft
