#include "layout/check_report.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <vector>

#include "codec/utf8.h"
#include "roundtrip/csv_field.h"
#include "roundtrip/segmentation.h"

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
// one, braces, "%%" codes) goes to code, each character of text to text. A single-line value
// (one_line) knows only its "%%" codes: its backslashes and braces are characters.
template <typename Code, typename Text>
void Walk(std::u16string_view v, bool one_line, Code code, Text text) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char16_t c = v[i];
    if (one_line && !(c == u'%' && i + 2 < v.size() && v[i + 1] == u'%')) {
      text(v.substr(i, 1));
    } else if (c == u'{' || c == u'}') {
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

// A code as codes are compared: font codes without their font names, which a rebuild may
// replace; "%%" codes in lower case, as they draw in either.
std::u16string CodeKey(std::u16string_view code) {
  if (code.size() > 1 && (code[1] == u'f' || code[1] == u'F'))
    return std::u16string(code.substr(0, 2));
  std::u16string key(code);
  // A code with an argument as it is written, its semicolon too: "\C1;".
  if (key.size() > 2 && key[0] == u'\\') key += u';';
  if (key.size() == 3 && key[0] == u'%' && key[2] < 0x80)
    key[2] = static_cast<char16_t>(key[2] | 0x20);
  return key;
}

// The non-breaking space: the "\~" code, or the character.
constexpr std::u16string_view kNoBreakCode = u"\\~";
constexpr char16_t kNoBreak = 0x00A0;

// Where each code of a value stands, by its key; the non-breaking spaces are counted apart.
struct CodePlaces {
  std::map<std::u16string, std::vector<std::size_t>> codes;
  std::vector<std::size_t> no_breaks, spaces;
};

CodePlaces PlacesOf(std::u16string_view v, bool one_line) {
  CodePlaces places;
  Walk(
      v, one_line,
      [&](std::u16string_view code) {
        const std::size_t at = static_cast<std::size_t>(code.data() - v.data());
        if (code == kNoBreakCode) {
          places.no_breaks.push_back(at);
        } else {
          places.codes[CodeKey(code)].push_back(at);
        }
      },
      [&](std::u16string_view text) {
        const std::size_t at = static_cast<std::size_t>(text.data() - v.data());
        if (text.size() == 1 && text[0] == kNoBreak) places.no_breaks.push_back(at);
        if (text.size() == 1 && text[0] == u' ') places.spaces.push_back(at);
      });
  return places;
}

// The characters a "%%" code draws, which a translator may type in its place.
std::u16string_view DrawnBy(std::u16string_view key) {
  if (key == u"%%d") return u"\u00B0";
  if (key == u"%%p") return u"\u00B1";
  if (key == u"%%c") return u"\u2300\u00D8\u00F8";
  return {};
}

std::string Shown(std::u16string_view code) { return "`" + utf8::Encode(code) + "`"; }

std::string Counts(std::size_t source, std::size_t translation) {
  return std::to_string(source) + " in the source, " + std::to_string(translation) +
         " in the translation";
}

// The place in `to` that answers to a place in `from`, by their lengths.
std::size_t Answering(std::size_t at, std::size_t from, std::size_t to) {
  return from == 0 ? 0 : std::min(to, at * to / from);
}

// Of places, the nearest to at (places is not empty).
std::size_t Nearest(const std::vector<std::size_t>& places, std::size_t at) {
  std::size_t best = places.front();
  for (std::size_t p : places)
    if ((p > at ? p - at : at - p) < (best > at ? best - at : at - best)) best = p;
  return best;
}

std::u16string TextOf(std::u16string_view v, bool one_line = false) {
  std::u16string text;
  Walk(
      v, one_line, [](std::u16string_view) {}, [&](std::u16string_view t) { text += t; });
  return text;
}

// The paragraph breaks of a paragraph text that stand inside a sentence: the translator may
// move them or drop them.
std::size_t BreaksInsideSentences(std::u16string_view v) {
  std::size_t breaks = 0;
  SegmentValue(
      v, ValueKind::kParagraph, [](std::u16string_view) {},
      [&](std::u16string_view segment) {
        for (std::size_t at = segment.find(u"\\P"); at != segment.npos;
             at = segment.find(u"\\P", at + 2))
          ++breaks;
      });
  return breaks;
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
    case Problem::kSpacing:
      return "spacing";
    case Problem::kField:
      return "field";
    case Problem::kSourceChanged:
      return "source-changed";
  }
  return {};
}

bool SameNumbers(std::u16string_view source, std::u16string_view translation, bool one_line) {
  return Numbers(TextOf(source, one_line)) == Numbers(TextOf(translation, one_line));
}

bool SameCodes(std::u16string_view source, std::u16string_view translation, bool one_line) {
  return CodeDifferences(source, translation, one_line).empty();
}

std::u16string Excerpt(std::u16string_view text, std::size_t at, std::size_t length) {
  constexpr std::size_t kMost = 80;
  if (text.size() <= kMost) return std::u16string(text);
  at = std::min(at, text.size());
  length = std::min(length, text.size() - at);
  // The difference in the middle, with an ellipsis for each end cut off.
  const std::size_t room = kMost - 2;
  std::size_t start =
      at > (room - std::min(length, room)) / 2 ? at - (room - std::min(length, room)) / 2 : 0;
  start = std::min(start, text.size() - room);
  std::size_t end = start + room;
  // Whole surrogate pairs.
  if (start > 0 && text[start] >= 0xDC00 && text[start] <= 0xDFFF) ++start;
  if (end < text.size() && text[end] >= 0xDC00 && text[end] <= 0xDFFF) --end;
  std::u16string out;
  if (start > 0) out += u'\u2026';
  out += text.substr(start, end - start);
  if (end < text.size()) out += u'\u2026';
  return out;
}

std::vector<CodeDifference> CodeDifferences(std::u16string_view source,
                                            std::u16string_view translation, bool one_line) {
  const CodePlaces from = PlacesOf(source, one_line), to = PlacesOf(translation, one_line);
  // The breaks inside sentences are the translator's to move or drop.
  const std::size_t movable = one_line ? 0 : BreaksInsideSentences(source);
  std::vector<std::pair<std::size_t, CodeDifference>> found;  // by their place in the source
  auto add = [&](Problem problem, std::string detail, std::size_t source_at,
                 std::size_t source_length, std::size_t translation_at,
                 std::size_t translation_length) {
    found.push_back({source_at,
                     {problem, std::move(detail), Excerpt(source, source_at, source_length),
                      Excerpt(translation, translation_at, translation_length)}});
  };

  // Non-breaking spaces fewer in the translation, which has spaces: typed as spaces. More of
  // them is the translator's choice.
  const std::size_t nb_source = from.no_breaks.size(), nb_translation = to.no_breaks.size();
  if (nb_source > nb_translation) {
    const std::size_t at = from.no_breaks.front();
    const std::size_t near = Answering(at, source.size(), translation.size());
    if (to.spaces.size() > 0) {
      add(Problem::kSpacing,
          "non-breaking space " + Shown(kNoBreakCode) +
              " written as a space: " + Counts(nb_source, nb_translation),
          at, 2, Nearest(to.spaces, near), 1);
    } else {
      add(Problem::kCodes, Shown(kNoBreakCode) + " " + Counts(nb_source, nb_translation), at, 2,
          near, 0);
    }
  }

  std::vector<std::u16string> keys;
  for (const auto& [key, places] : from.codes) keys.push_back(key);
  for (const auto& [key, places] : to.codes)
    if (!from.codes.count(key)) keys.push_back(key);
  for (const std::u16string& key : keys) {
    static const std::vector<std::size_t> kNone;
    const auto s = from.codes.find(key), t = to.codes.find(key);
    const std::vector<std::size_t>& in_source = s == from.codes.end() ? kNone : s->second;
    const std::vector<std::size_t>& in_translation = t == to.codes.end() ? kNone : t->second;
    if (in_source.size() == in_translation.size()) continue;
    if (key == u"\\P" && in_translation.size() < in_source.size() &&
        in_translation.size() + movable >= in_source.size())
      continue;
    // Braces come in pairs: a pair added or dropped is one difference.
    auto delta = [&](std::u16string_view brace) {
      const auto a = from.codes.find(std::u16string(brace)),
                 b = to.codes.find(std::u16string(brace));
      return static_cast<long>(a == from.codes.end() ? 0 : a->second.size()) -
             static_cast<long>(b == to.codes.end() ? 0 : b->second.size());
    };
    const bool pair = (key == u"{" || key == u"}") && delta(u"{") == delta(u"}");
    if (pair && key == u"}") continue;
    const std::size_t source_at =
        !in_source.empty() ? in_source.front()
                           : Answering(in_translation.front(), translation.size(), source.size());
    std::size_t translation_at = !in_translation.empty()
                                     ? in_translation.front()
                                     : Answering(source_at, source.size(), translation.size());
    const std::size_t source_length = in_source.empty() ? 0 : key.size();
    std::size_t translation_length = in_translation.empty() ? 0 : key.size();
    std::string detail;
    const std::u16string shown = pair ? u"{\u2026}" : key;
    // A "%%" code whose character the translation holds in its place.
    const std::u16string_view drawn = DrawnBy(key);
    const std::size_t typed =
        drawn.empty() ? std::u16string_view::npos : translation.find_first_of(drawn);
    if (in_source.size() > in_translation.size() && typed != std::u16string_view::npos &&
        source.find_first_of(drawn) == std::u16string_view::npos) {
      detail = Shown(key) + " written as " + utf8::Encode(translation.substr(typed, 1));
      translation_at = typed;
      translation_length = 1;
    } else if (in_translation.empty() && in_source.size() == 1) {
      detail = Shown(shown) + " missing";
    } else if (in_source.empty() && in_translation.size() == 1) {
      detail = Shown(shown) + " added";
    } else {
      detail = Shown(shown) + " " + Counts(in_source.size(), in_translation.size());
    }
    add(Problem::kCodes, std::move(detail), source_at, source_length, translation_at,
        translation_length);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CodeDifference> differences;
  for (auto& [at, d] : found) differences.push_back(std::move(d));
  return differences;
}

std::vector<UntranslatedParagraph> UntranslatedParagraphs(std::u16string_view source,
                                                          std::u16string_view translation) {
  auto split = [](std::u16string_view v) {
    std::vector<std::u16string_view> paragraphs;
    for (std::size_t at = 0;;) {
      const std::size_t end = v.find(u"\\P", at);
      paragraphs.push_back(v.substr(at, end == std::u16string_view::npos ? v.npos : end - at));
      if (end == std::u16string_view::npos) return paragraphs;
      at = end + 2;
    }
  };
  const auto from = split(source), to = split(translation);
  std::vector<UntranslatedParagraph> left;
  if (source == translation || from.size() < 2 || from.size() != to.size()) return left;
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i] == to[i] && HasLetters(TextOf(from[i])))
      left.push_back({i + 1, from.size(), std::u16string(from[i])});
  return left;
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
