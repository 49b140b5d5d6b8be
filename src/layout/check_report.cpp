#include "layout/check_report.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "codec/utf8.h"
#include "roundtrip/csv_field.h"

namespace verbadraft::layout {

namespace {

char32_t At(std::u16string_view s, std::size_t& i) {
  const char16_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

std::vector<std::u16string> Numbers(std::u16string_view text) {
  std::vector<std::u16string> numbers;
  std::u16string run;
  for (std::size_t i = 0; i <= text.size();) {
    const char32_t c = i < text.size() ? At(text, i) : (++i, U' ');
    // Digits of any script count as the digit they stand for (full-width ones, say).
    const int32_t digit = u_charDigitValue(static_cast<UChar32>(c));
    if (digit >= 0 && u_isdigit(static_cast<UChar32>(c))) {
      run.push_back(static_cast<char16_t>(u'0' + digit));
    } else if (!run.empty()) {
      numbers.push_back(run);
      run.clear();
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Walks a value: each formatting code ("\\X...;" codes with their arguments, the codes without
// one, braces, "%%" codes) goes to code, each character of text to text.
template <typename Code, typename Text>
void Walk(std::u16string_view v, Code code, Text text) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char16_t c = v[i];
    if (c == u'{' || c == u'}') {
      code(v.substr(i, 1));
    } else if (c == u'%' && i + 2 < v.size() && v[i + 1] == u'%') {
      code(v.substr(i, 3));
      i += 2;
    } else if (c == u'\\' && i + 1 < v.size()) {
      const char16_t k = v[i + 1];
      if (k == u'U' || k == u'\\' || k == u'{' || k == u'}') {  // characters, not codes
        text(v.substr(i, 2));
        ++i;
      } else if (std::u16string_view(u"fFHWTQACcpS").find(k) != std::u16string_view::npos) {
        const std::size_t end = std::min(v.find(u';', i), v.size());
        // A stacked fraction's parts are text: "\\S1/2;" holds the numbers 1 and 2.
        if (k == u'S') text(v.substr(i + 2, end - i - 2));
        code(v.substr(i, k == u'S' ? 2 : end - i));
        i = end;
      } else {
        code(v.substr(i, 2));
        ++i;
      }
    } else {
      text(v.substr(i, 1));
    }
  }
}

// The codes of a value, font names dropped, in a comparable order.
std::vector<std::u16string> Codes(std::u16string_view v) {
  std::vector<std::u16string> codes;
  Walk(
      v,
      [&](std::u16string_view code) {
        codes.emplace_back(
            code.size() > 1 && (code[1] == u'f' || code[1] == u'F') ? code.substr(0, 2) : code);
      },
      [](std::u16string_view) {});
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::u16string TextOf(std::u16string_view v) {
  std::u16string text;
  Walk(
      v, [](std::u16string_view) {}, [&](std::u16string_view t) { text += t; });
  return text;
}

void Field(std::string& row, std::string_view text) {
  if (!row.empty()) row.push_back(',');
  AppendCsvField(row, text);
}

}  // namespace

std::string_view ProblemName(Problem problem) {
  switch (problem) {
    case Problem::kNarrowed:
      return "narrowed";
    case Problem::kTooWide:
      return "too-wide";
    case Problem::kMissingGlyphs:
      return "missing-glyphs";
    case Problem::kUntranslated:
      return "untranslated";
    case Problem::kNumbers:
      return "numbers";
    case Problem::kCodes:
      return "codes";
  }
  return {};
}

bool SameNumbers(std::u16string_view source, std::u16string_view translation) {
  return Numbers(TextOf(source)) == Numbers(TextOf(translation));
}

bool SameCodes(std::u16string_view source, std::u16string_view translation) {
  return Codes(source) == Codes(translation);
}

bool HasLetters(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (u_isalpha(static_cast<UChar32>(At(text, i)))) return true;
  return false;
}

CheckReport::CheckReport(const std::string& path) : out_(path, FileWriter::Temporary{}) {
  out_.Write("\xEF\xBB\xBF");
  out_.WriteLine("unit,handle,object,layer,problem,detail,source,translation");
}

void CheckReport::Add(const Finding& f) {
  ++counts_[static_cast<std::size_t>(f.problem)];
  row_.clear();
  char unit[16];
  std::snprintf(unit, sizeof unit, "%06u", static_cast<unsigned>(f.unit));
  row_ = unit;
  Field(row_, utf8::Encode(f.handle));
  Field(row_, utf8::Encode(f.object));
  Field(row_, utf8::Encode(f.layer));
  Field(row_, ProblemName(f.problem));
  Field(row_, f.detail);
  Field(row_, utf8::Encode(f.source));
  Field(row_, utf8::Encode(f.translation));
  out_.WriteLine(row_);
}

void CheckReport::Complete() { out_.ReplaceTarget(); }

}  // namespace verbadraft::layout
