/*
 * Builds the inline content of an earlier match that sits beside a unit's source, and names the
 * match's state-qualifier and origin file. InlineOf walks the match's pieces in order: text runs
 * merge into one text element, each code reuses an unused source element with the same code, and a
 * code the source lacks, or a character UnfitForXml flags, becomes a <ph> with a new id.
 */
#include "xliff/carried.h"

#include <algorithm>

namespace verbadraft::xliff {

std::vector<Inline> InlineOf(const std::vector<UnitPiece>& pieces,
                             const std::vector<Inline>& source) {
  std::vector<Inline> out;
  std::vector<bool> used(source.size(), false);
  int next_id = 1;
  // New ids start above every source id, so they never collide: source ids 1 and 4 give 5.
  for (const Inline& e : source) next_id = std::max(next_id, e.id + 1);
  auto text = [&](std::u16string_view s) {
    if (s.empty()) return;
    if (out.empty() || out.back().kind != Inline::kText) out.push_back({Inline::kText, {}, 0});
    out.back().text += s;
  };
  for (const UnitPiece& p : pieces) {
    if (!p.code) {
      std::size_t from = 0;
      for (std::size_t i = 0; i < p.text.size(); ++i) {
        if (!UnfitForXml(p.text[i])) continue;
        text(std::u16string_view(p.text).substr(from, i - from));
        out.push_back({Inline::kPh, EscapeOf(p.text[i]), next_id++});
        from = i + 1;
      }
      text(std::u16string_view(p.text).substr(from));
      continue;
    }
    std::size_t i = 0;
    // Text and kOther elements are never matched, and a used element is passed over, so duplicates
    // pair off in order.
    while (i < source.size() &&
           (used[i] || source[i].kind == Inline::kText || source[i].kind == Inline::kOther ||
            CodeFromXml(source[i].text) != p.text))
      ++i;
    if (i < source.size()) {
      used[i] = true;
      out.push_back(source[i]);
    } else {
      out.push_back({Inline::kPh, CodeToXml(p.text), next_id++});
    }
  }
  return out;
}

const char* QualifierOf(const EarlierMatch& match) {
  return match.kind == EarlierMatch::kIdMatch ? "id-match" : "exact-match";
}

std::string OriginOf(const EarlierMatch& match) {
  if (match.origin == nullptr) return {};
  const std::string& path = *match.origin;
  // Either separator counts: "a/b\c.dwg" gives "c.dwg".
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace verbadraft::xliff
