#include "count/words.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

namespace verbadraft {

namespace {

// The character at x[i], a surrogate pair read as one; i moves to its last unit. An unpaired
// surrogate stays itself, a character of no word.
UChar32 At(std::u16string_view x, std::size_t& i) {
  UChar32 c = x[i];
  if (U16_IS_LEAD(c) && i + 1 < x.size() && U16_IS_TRAIL(x[i + 1]))
    c = U16_GET_SUPPLEMENTARY(c, x[++i]);
  return c;
}

bool IsCombiningMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

constexpr UScriptCode kCjkScripts[] = {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA,
                                       USCRIPT_HANGUL};

// A letter shared by these scripts, such as the prolonged sound mark of kana, counts too;
// their shared punctuation does not.
bool IsCjk(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  if (U_FAILURE(status)) return false;
  for (UScriptCode cjk : kCjkScripts) {
    if (script == cjk) return true;
  }
  if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) return false;
  if (!u_isalpha(c)) return false;
  for (UScriptCode cjk : kCjkScripts) {
    if (uscript_hasScript(c, cjk)) return true;
  }
  return false;
}

}  // namespace

bool IsWordByItself(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  switch (uscript_getScript(static_cast<UChar32>(c), &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
      return U_SUCCESS(status);
    default:
      return false;
  }
}

std::int64_t Palabras(std::u16string_view x, Host& host, std::int64_t* number_words) {
  std::int64_t count = 0;
  bool in_word = false, has_digit = false, hyphens_only = false;
  auto end_word = [&] {
    // A dash set between words ("A - B") is punctuation, not a word to translate. The flag
    // only decides words that hold a digit, so it is read for those alone.
    if (in_word && !hyphens_only && (!has_digit || !host.Option(Flag::kNumbers))) ++count;
    if (in_word && has_digit && number_words != nullptr) ++*number_words;
    in_word = has_digit = hyphens_only = false;
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    const UChar32 c = At(x, i);
    if (IsCombiningMark(c)) {
      // A mark belongs to the character before it: it carries on a running word and adds
      // nothing after a letter that was a word by itself, or where no word runs.
      continue;
    }
    if (u_isalpha(c)) {
      if (IsWordByItself(static_cast<char32_t>(c))) {
        end_word();
        ++count;
      } else {
        in_word = true;
        hyphens_only = false;
      }
    } else if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
      in_word = has_digit = true;
      hyphens_only = false;
    } else if (c == u'-') {
      if (!in_word) hyphens_only = true;
      in_word = true;
    } else {
      end_word();
    }
  }
  end_word();
  return count;
}

std::int64_t CjkCharacters(std::u16string_view x) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (IsCjk(At(x, i))) ++n;
  }
  return n;
}

}  // namespace verbadraft
