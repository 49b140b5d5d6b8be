#include "roundtrip/unit_check.h"

#include <algorithm>

#include "codec/utf8.h"
#include "roundtrip/paragraphs.h"

namespace verbadraft {

namespace {

bool TokenAt(std::u16string_view s, std::size_t k) {
  if (k + 10 > s.size() || s.substr(k, 2) != u"##" || s.substr(k + 8, 2) != u"##") return false;
  for (std::size_t i = k + 2; i < k + 8; ++i)
    if (s[i] < u'0' || s[i] > u'9') return false;
  return true;
}

std::vector<std::u16string> SortedCodes(const std::vector<UnitPiece>& pieces) {
  std::vector<std::u16string> codes;
  for (const UnitPiece& p : pieces)
    if (p.code) codes.push_back(p.text);
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The pieces in order, a run of text pieces as one: the shape of a part, to set beside a span's.
std::vector<UnitPiece> Shape(const std::vector<UnitPiece>& pieces) {
  std::vector<UnitPiece> shape;
  for (const UnitPiece& p : pieces) {
    if (!p.code && !shape.empty() && !shape.back().code) continue;
    shape.push_back(p.code ? p : UnitPiece{false, {}});
  }
  return shape;
}

}  // namespace

std::vector<UnitPiece> SpanPieces(std::u16string_view span) {
  std::vector<UnitPiece> pieces;
  std::size_t run = 0;
  auto codes = [&](std::size_t end) {
    for (std::u16string_view code : SplitCodes(span.substr(run, end - run)))
      pieces.push_back({true, std::u16string(code)});
  };
  for (std::size_t k = 0; k < span.size();) {
    if (!TokenAt(span, k)) {
      ++k;
      continue;
    }
    codes(k);
    pieces.push_back({false, {}});
    k += 10;
    run = k;
  }
  codes(span.size());
  return pieces;
}

bool UnitCheck::IsDrawingCode(std::u16string_view code) const {
  return std::binary_search(codes.begin(), codes.end(), code,
                            [](std::u16string_view a, std::u16string_view b) { return a < b; });
}

UnitCheck CheckUnit(std::u16string_view span, const TranslationUnit& unit) {
  UnitCheck check;
  const std::vector<UnitPiece> value = SpanPieces(span);
  check.codes = SortedCodes(value);
  if (!unit.untranslated) check.codes_changed = SortedCodes(unit.pieces) != check.codes;
  const std::vector<UnitPiece> source = Shape(unit.source), want = Shape(value);
  check.source_differs = !std::equal(
      source.begin(), source.end(), want.begin(), want.end(),
      [](const UnitPiece& a, const UnitPiece& b) { return a.code == b.code && a.text == b.text; });
  return check;
}

void UnitList::Add(const TranslationUnit& unit) { Add(unit.id, unit.handle); }

void UnitList::Add(std::uint32_t id, std::u16string_view handle) {
  if (!shown_.empty() && shown_.back().first == id) return;  // paragraphs of one value
  if (shown_.size() < kShown) {
    shown_.emplace_back(id, std::u16string(handle.substr(0, 32)));
  } else {
    ++more_;
  }
}

void UnitList::Log(Host& host, std::string_view title) const {
  if (shown_.empty()) return;
  std::string line(title);
  line += ", to check: ";
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(shown_[i].first);
    if (!shown_[i].second.empty()) line += " (handle " + utf8::Encode(shown_[i].second) + ")";
  }
  if (more_ > 0) line += " and " + std::to_string(more_) + " more";
  host.AppendNote(line + "\r\n");
}

}  // namespace verbadraft
