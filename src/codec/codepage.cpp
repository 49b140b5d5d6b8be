/*
 * Provides UTF-8 and Windows code pages behind CodePage. UTF-8 is handled by the utf8 functions
 * here. Single-byte pages are turned into lookup tables when constructed, after which their ICU
 * converter is closed. Double-byte pages keep an ICU converter in Icu, used under its mutex one
 * call at a time. CodePageFactory builds each page once per number and caches it, so ForNumber,
 * Utf8, SystemAnsi and ForDwgCodePage share instances. Decoding substitutes for bad input;
 * encoding throws Error naming the first character not held.
 */
#include "codec/codepage.h"

#include <unicode/ucnv.h>

#ifdef _WIN32
#include <windows.h>
#undef MessageBox
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "codec/error.h"
#include "codec/utf8.h"

namespace verbadraft {

namespace utf8 {

// Decodes one sequence at a time. For example, C3 A9 gives n = 1 and cp = 0x03, then (0x03 << 6) |
// 0x29 = U+00E9.
void DecodeAppend(std::string_view bytes, std::u16string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  out.reserve(out.size() + bytes.size());
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++p;
      continue;
    }
    // Length and the range the second byte must fall in (Unicode's well-formed table).
    int n = 0;
    unsigned lo = 0x80, hi = 0xBF, cp = 0;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
      // E0 needs A0 or above (no overlong forms); ED allows at most 9F (no encoded surrogates).
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
      // F0 needs 90 or above (no overlong forms); F4 allows at most 8F (nothing above U+10FFFF).
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      // A stray continuation byte or an invalid lead byte gives one U+FFFD for that byte alone.
      out.push_back(u'\uFFFD');
      ++p;
      continue;
    }
    const auto* q = p + 1;
    int i = 0;
    for (; i < n && q < end; ++i, ++q) {
      unsigned b = *q;
      if (b < (i == 0 ? lo : 0x80u) || b > (i == 0 ? hi : 0xBFu)) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    // p jumps to q, the offending byte, which is read again as the next lead byte. For example, E2
    // 82 41 gives U+FFFD then "A".
    if (i < n) {  // ill-formed: one U+FFFD for the maximal subpart read so far
      out.push_back(u'\uFFFD');
      p = q;
      continue;
    }
    // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, giving D800 + 0x3D =
    // D83D and DC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    p = q;
  }
}

void EncodeAppend(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A high surrogate followed by a low one is combined into one code point before encoding.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate is written as U+FFFD, EF BF BD.
      c = 0xFFFD;
    }
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    }
    // Every multi-byte form ends with the low six bits, so U+00E9 gives C3 then A9.
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace utf8

// The converter keeps state between calls, which is why each use resets it under the mutex. The
// destructor closes it.
struct CodePage::Icu {
  std::mutex mutex;
  UConverter* converter = nullptr;
  ~Icu() {
    if (converter) ucnv_close(converter);
  }
};

namespace {

// Which Windows code pages we carry, by number, with ICU's table for each.
const std::map<int, const char*>& IcuNames() {
  static const std::map<int, const char*> names = {
      {874, "windows-874-2000"},    {932, "ibm-943_P15A-2003"},   {936, "windows-936-2000"},
      {949, "windows-949-2000"},    {950, "windows-950-2000"},    {1250, "ibm-5346_P100-1998"},
      {1251, "ibm-5347_P100-1998"}, {1252, "ibm-5348_P100-1997"}, {1253, "ibm-5349_P100-1998"},
      {1254, "ibm-5350_P100-1998"}, {1255, "ibm-9447_P100-2002"}, {1256, "ibm-9448_X100-2005"},
      {1257, "ibm-9449_P100-2002"}, {1258, "ibm-5354_P100-1998"}, {65001, nullptr},
  };
  return names;
}

}  // namespace

struct CodePageFactory {
  // The lock is held through construction. A constructor that throws for a missing table caches
  // nothing, so the next call tries again. An unknown number returns nullptr and is not cached
  // either.
  static std::shared_ptr<const CodePage> Make(int number) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const CodePage>> cache;
    std::lock_guard lock(mutex);
    auto found = cache.find(number);
    if (found != cache.end()) return found->second;
    auto name = IcuNames().find(number);
    if (name == IcuNames().end()) return nullptr;
    std::string label = number == 65001 ? "UTF-8" : "Windows-" + std::to_string(number);
    std::shared_ptr<const CodePage> page(new CodePage(number, label, name->second));
    cache.emplace(number, page);
    return page;
  }
};

CodePage::CodePage(int number, std::string name, const char* icu_name)
    : number_(number), name_(std::move(name)) {
  if (number == 65001) {
    // UTF-8 holds every Latin-1 unit and needs neither tables nor a converter.
    holds_latin1_.fill(true);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(icu_name, &status);
  if (U_FAILURE(status) || cnv == nullptr)
    throw Error("The code page table " + name_ + " is missing");
  // STOP callbacks make an unmappable byte or character fail, instead of being quietly replaced,
  // during table building and in Encode and Holds.
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  single_byte_ = ucnv_getMaxCharSize(cnv) == 1;
  if (single_byte_) {
    // ICU leaves a few bytes undefined (Windows-1253 D2 and FF, for instance). Such a byte reads
    // as the Latin-1 character of the same value, which the page has no other byte for, so that
    // every byte of a drawing comes back as the same byte.
    std::array<bool, 256> defined{};
    // One entry per possible char16_t, so EncodeAppend and Holds can index with any unit without a
    // range check.
    from_unicode_.assign(65536, -1);
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      UChar out[4];
      status = U_ZERO_ERROR;
      ucnv_reset(cnv);
      int32_t n = ucnv_toUChars(cnv, out, 4, &in, 1, &status);
      // Only a byte that decodes to exactly one unit, not yet claimed by a lower byte, is defined.
      // A later byte decoding to the same unit stays undefined, so the reverse mapping stays
      // one-to-one.
      if (U_SUCCESS(status) && n == 1 && from_unicode_[out[0]] < 0) {
        to_unicode_[b] = out[0];
        from_unicode_[out[0]] = static_cast<std::int16_t>(b);
        defined[b] = true;
      }
    }
    for (int b = 0; b < 256; ++b) {
      // An undefined byte b is mapped to U+00b only when no defined byte already writes that unit.
      if (!defined[b] && from_unicode_[b] < 0) {
        to_unicode_[b] = static_cast<char16_t>(b);
        from_unicode_[b] = static_cast<std::int16_t>(b);
      }
    }
    for (int u = 0; u < 256; ++u) holds_latin1_[u] = from_unicode_[u] >= 0;
    ucnv_close(cnv);
    return;
  }
  icu_ = std::make_unique<Icu>();
  icu_->converter = cnv;
  for (int u = 0; u < 256; ++u) {
    char16_t unit = static_cast<char16_t>(u);
    try {
      // A unit counts as held only if it encodes and decodes back to itself. Units that fail, or
      // come back as something else, count as not held.
      holds_latin1_[u] = Decode(Encode(std::u16string_view(&unit, 1))) == std::u16string(1, unit);
    } catch (const Error&) {
      holds_latin1_[u] = false;
    }
  }
}

CodePage::~CodePage() = default;

std::shared_ptr<const CodePage> CodePage::ForNumber(int number) {
  return CodePageFactory::Make(number);
}
std::shared_ptr<const CodePage> CodePage::Utf8() { return CodePageFactory::Make(65001); }
std::shared_ptr<const CodePage> CodePage::SystemAnsi() {
#ifdef _WIN32
  // On Windows the system's ANSI page is used if it is one carried here; otherwise, and elsewhere,
  // 1252.
  if (auto page = CodePageFactory::Make(static_cast<int>(GetACP()))) return page;
#endif
  // Elsewhere there is no system ANSI code page; drawings that name none are Western European.
  return CodePageFactory::Make(1252);
}

// Trims spaces and tabs and ignores case, so " ansi_1251\t" picks 1251. "ANSI_65001", "ANSI_" and
// "ANSI_12345" (too many digits) all fall back to SystemAnsi.
std::shared_ptr<const CodePage> CodePage::ForDwgCodePage(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  std::string upper(value);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper.rfind("ANSI_", 0) == 0) {
    std::string digits = upper.substr(5);
    if (!digits.empty() && digits.size() <= 4 &&
        std::all_of(digits.begin(), digits.end(),
                    [](unsigned char c) { return std::isdigit(c); })) {
      // Four digits at most, so stoi cannot overflow here.
      int n = std::stoi(digits);
      if (n != 65001) {
        if (auto page = ForNumber(n)) return page;
      }
    }
  }
  return SystemAnsi();
}

void CodePage::DecodeAppend(std::string_view bytes, std::u16string& out) const {
  // UTF-8 and single-byte decoding never throw; every byte has a table entry.
  if (is_utf8()) return utf8::DecodeAppend(bytes, out);
  if (single_byte_) {
    std::size_t at = out.size();
    out.resize(at + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      out[at + i] = to_unicode_[static_cast<unsigned char>(bytes[i])];
    return;
  }
  std::lock_guard lock(icu_->mutex);
  UErrorCode status = U_ZERO_ERROR;
  // Switches only the to-Unicode direction to SUBSTITUTE, so bad byte sequences become U+FFFD. The
  // from-Unicode STOP callback used by Encode and Holds is left as it was.
  ucnv_setToUCallBack(icu_->converter, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                      &status);
  ucnv_reset(icu_->converter);
  std::size_t at = out.size();
  // Room for one unit per byte plus one, shrunk afterwards to the n units ICU reports.
  out.resize(at + bytes.size() + 1);
  status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(icu_->converter, reinterpret_cast<UChar*>(out.data() + at),
                            static_cast<int32_t>(bytes.size() + 1), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) throw Error("The " + name_ + " text cannot be read");
  out.resize(at + static_cast<std::size_t>(n));
}

std::u16string CodePage::Decode(std::string_view bytes) const {
  std::u16string s;
  DecodeAppend(bytes, s);
  return s;
}

namespace {

[[noreturn]] void NotHeld(const std::string& page, char32_t c) {
  char hex[16];
  // Four hexadecimal digits at least, so 0x3A9 is named "U+03A9".
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  throw Error("The character " + std::string(hex) +
              " cannot be written in the drawing's code page " + page);
}

}  // namespace

void CodePage::EncodeAppend(std::u16string_view text, std::string& out) const {
  if (is_utf8()) return utf8::EncodeAppend(text, out);
  if (single_byte_) {
    std::size_t at = out.size();
    out.resize(at + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::int16_t b = from_unicode_[text[i]];
      if (b < 0) {
        // The bytes already written are dropped before throwing, so out keeps its earlier
        // contents.
        out.resize(at);
        NotHeld(name_, text[i]);
      }
      out[at + i] = static_cast<char>(b);
    }
    return;
  }
  std::lock_guard lock(icu_->mutex);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(icu_->converter);
  std::size_t at = out.size();
  // Two bytes per unit plus four is the room given to ICU for the bytes of the text.
  out.resize(at + text.size() * 2 + 4);
  int32_t n = ucnv_fromUChars(
      icu_->converter, out.data() + at, static_cast<int32_t>(text.size() * 2 + 4),
      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    out.resize(at);
    // Find the first character the page lacks, to name it.
    for (std::size_t i = 0; i < text.size(); ++i) {
      char buf[8];
      UErrorCode one = U_ZERO_ERROR;
      ucnv_reset(icu_->converter);
      // A high surrogate followed by any unit is tried as a pair of two. If every piece encodes on
      // its own, the general error below is thrown.
      std::size_t len = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
      ucnv_fromUChars(icu_->converter, buf, 8, reinterpret_cast<const UChar*>(text.data() + i),
                      static_cast<int32_t>(len), &one);
      if (U_FAILURE(one)) NotHeld(name_, text[i]);
      i += len - 1;
    }
    throw Error("The text cannot be written in the drawing's code page " + name_);
  }
  out.resize(at + static_cast<std::size_t>(n));
}

bool CodePage::Holds(char16_t unit) const {
  // A lone surrogate is never held by any page, UTF-8 included.
  if (unit >= 0xD800 && unit <= 0xDFFF) return false;
  if (is_utf8()) return true;
  if (single_byte_) return from_unicode_[unit] >= 0;
  std::lock_guard lock(icu_->mutex);
  char buf[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(icu_->converter);
  // The STOP callback set in the constructor makes an unmappable unit fail, so failure here means
  // the unit is not held.
  ucnv_fromUChars(icu_->converter, buf, 8, reinterpret_cast<const UChar*>(&unit), 1, &status);
  return U_SUCCESS(status);
}

std::string CodePage::Encode(std::u16string_view text) const {
  std::string s;
  EncodeAppend(text, s);
  return s;
}

}  // namespace verbadraft
