/*
 * Checks each XLIFF unit found for a value against the drawing's span of that value. SpanPieces
 * cuts a span into code pieces, with an empty text piece for each "##nnnnnn##" token. SourceShape
 * and SpanShape hash the order of codes and text runs, so that a unit's source can be compared
 * with the span. UnitTally::Take counts each unit, compares the sorted code lists of the span and
 * of the unit, and records mismatches in UnitLists, which Log then writes out. DrawingCodes
 * answers against the codes of the last span that Take saw, so it belongs after Take for that
 * span.
 */
#include "roundtrip/unit_check.h"

#include <algorithm>

#include "codec/utf8.h"
#include "roundtrip/names.h"
#include "roundtrip/paragraphs.h"

namespace verbadraft {

namespace {

// A token is ten units, "##", six ASCII digits and "##", as in "##000042##".
bool TokenAt(std::u16string_view s, std::size_t k) {
  if (k + 10 > s.size() || s.substr(k, 2) != u"##" || s.substr(k + 8, 2) != u"##") return false;
  for (std::size_t i = k + 2; i < k + 8; ++i)
    if (s[i] < u'0' || s[i] > u'9') return false;
  return true;
}

// FNV-1a over the shape's marks and code units, 64 bits: enough that a changed source is
// never taken for the drawing's value by chance, and only 8 bytes a unit in the store.
class Shape {
 public:
  // Each code starts with mark 1, and its units are shifted by 3, so no unit can equal mark 1 or
  // mark 2.
  void Code(std::u16string_view code) {
    Mix(1);
    for (char16_t c : code) Mix(c + 3u);
    in_text_ = false;
  }
  // A run of text gives a single mark 2 whatever its length; a code between two texts resets the
  // flag, so the second run marks again.
  void Text() {
    if (!in_text_) Mix(2);
    in_text_ = true;
  }
  std::uint64_t value() const { return hash_; }

 private:
  void Mix(std::uint32_t v) {
    hash_ ^= v;
    hash_ *= 1099511628211ull;
  }
  std::uint64_t hash_ = 14695981039346656037ull;
  bool in_text_ = false;
};

}  // namespace

std::vector<UnitPiece> SpanPieces(std::u16string_view span) {
  std::vector<UnitPiece> pieces;
  std::size_t run = 0;
  // run is where the codes not yet cut begin; SplitCodes cuts them into one piece each.
  auto codes = [&](std::size_t end) {
    for (std::u16string_view code : SplitCodes(span.substr(run, end - run)))
      pieces.push_back({true, std::u16string(code)});
  };
  for (std::size_t k = 0; k < span.size();) {
    if (!TokenAt(span, k)) {
      ++k;
      continue;
    }
    // The codes before the token are cut first, then an empty text piece stands for the token, and
    // scanning resumes past its ten units.
    codes(k);
    pieces.push_back({false, {}});
    k += 10;
    run = k;
  }
  // The codes after the last token, or the whole span when it holds no token.
  codes(span.size());
  return pieces;
}

bool IsTextCode(std::u16string_view code) {
  // Codes beginning with "%%", two-unit caret codes and "\P" count as text.
  return code.substr(0, 2) == u"%%" || (code.size() == 2 && code[0] == u'^') || code == u"\\P";
}

std::uint64_t SourceShape(const std::vector<UnitPiece>& source) {
  Shape shape;
  for (const UnitPiece& p : source) {
    if (!p.code) {
      // An empty text piece of the unit leaves no mark here, while each token of a span marks text
      // in SpanShape.
      if (!p.text.empty()) shape.Text();
      continue;
    }
    for (std::u16string_view code : SplitCodes(p.text)) {
      if (IsTextCode(code)) {
        shape.Text();
      } else {
        shape.Code(code);
      }
    }
  }
  return shape.value();
}

std::uint64_t SpanShape(std::u16string_view span, TextKind kind) {
  Shape shape;
  for (const UnitPiece& p : SpanPieces(span)) {
    // A code that CodeCharacter maps to 0 is a true code; any other code is shown as a character
    // and counts as text.
    if (p.code && CodeCharacter(p.text, kind) == 0) {
      shape.Code(p.text);
    } else {
      shape.Text();
    }
  }
  return shape.value();
}

void UnitList::Add(std::string unit, std::u16string_view handle) {
  // A unit added twice in a row is listed once, and a kept handle is cut to 32 units.
  if (!shown_.empty() && shown_.back().first == unit) return;
  if (shown_.size() < kShown) {
    shown_.emplace_back(std::move(unit), std::u16string(handle.substr(0, 32)));
  } else {
    ++more_;
  }
}

void UnitTally::Take(const UnitStore::Found& found, std::u16string_view span, TextKind kind,
                     const std::string& unit, std::u16string_view handle) {
  ++units_;
  // Untranslated and identical units are counted only among translatable ones.
  if (found.translatable && found.untranslated) ++untranslated_;
  if (found.translatable && found.identical) ++identical_;
  // The unit's codes set beside the drawing's value, not beside the file's own <source>, which
  // a crafted or damaged file may change alike.
  drawing_codes_.clear();
  for (const UnitPiece& v : SpanPieces(span))
    if (v.code && CodeCharacter(v.text, kind) == 0) drawing_codes_.push_back(v.text);
  // Both lists are sorted, so codes compare as multisets: a translator may reorder codes but may
  // not add or drop any.
  std::sort(drawing_codes_.begin(), drawing_codes_.end());
  file_codes_.clear();
  for (const UnitStore::Piece& piece : found.pieces)
    if (piece.code)
      for (std::u16string_view c : SplitCodes(piece.text))
        if (!IsTextCode(c)) file_codes_.emplace_back(c);
  std::sort(file_codes_.begin(), file_codes_.end());
  // An untranslated unit has no target whose codes could differ, so it is not listed here.
  if (!found.untranslated && file_codes_ != drawing_codes_) codes_changed_.Add(unit, handle);
  if (found.source_shape != SpanShape(span, kind)) source_differs_.Add(unit, handle);
  if (found.foreign) foreign_.Add(unit, handle);
}

bool UnitTally::DrawingCodes(std::u16string_view codes) const {
  for (std::u16string_view c : SplitCodes(codes))
    if (!std::binary_search(drawing_codes_.begin(), drawing_codes_.end(), c)) return false;
  return true;
}

void UnitTally::Log(Host& host, const UnitStore& units, const std::string& file,
                    int& left_out) const {
  host.AppendLog("XLIFF units: " + std::to_string(units_) + "; " + std::to_string(untranslated_) +
                 " untranslated, " + std::to_string(identical_) + " identical to their source\r\n");
  codes_changed_.Log(host, "Units whose formatting codes differ from the drawing's");
  source_differs_.Log(host, "Units whose source differs from the drawing's text");
  foreign_.Log(host, "Units with text in elements of another namespace, written as text");
  for (const UnitStore::Unused& u : units.UnusedAfterMerge()) {
    host.AppendNote(Shown(file) + ", line " + std::to_string(u.line) + ": unit " + u.id +
                    (u.repeated ? " was given before; this one was left out\r\n"
                                : " is for no value of the trans2 file; it was left out\r\n"));
    // Each unused or repeated unit adds one note and one to left_out.
    ++left_out;
  }
}

void UnitList::Log(Host& host, std::string_view title) const {
  if (shown_.empty()) return;
  std::string line(title);
  line += ", to check: ";
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (i > 0) line += ", ";
    line += shown_[i].first;
    if (!shown_[i].second.empty()) line += " (handle " + utf8::Encode(shown_[i].second) + ")";
  }
  if (more_ > 0) line += " and " + std::to_string(more_) + " more";
  host.AppendNote(line + "\r\n");
}

}  // namespace verbadraft
