// The quote analysis of one drawing: the units the XLIFF extraction would write, built by the
// XLIFF module's own unit building without writing any file, counted and told new or repeated.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "count/count.h"
#include "roundtrip/scanner.h"
#include "xliff/units.h"

namespace verbadraft {

// The texts met so far in a run, one copy of each, to tell repeated units. A drawing that
// could not be counted takes back the texts it brought, so that it adds nothing to the report.
class SeenTexts {
 public:
  // Whether an earlier unit had this text; remembers it if not.
  bool Seen(std::u16string_view text);
  // The drawing was counted: its texts stay. Or it was not: they go.
  void Keep() { added_.clear(); }
  void Forget();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
      return std::hash<std::u16string_view>{}(s);
    }
  };
  std::unordered_set<std::u16string, Hash, std::equal_to<>> texts_;
  std::vector<const std::u16string*> added_;  // by the drawing being counted; nodes stay put
};

// What a unit is compared by: its text runs joined (formatting codes removed), each run of
// white space made one space, none at either end; case kept.
std::u16string RepetitionKey(const std::vector<xliff::Inline>& unit);

// Adds up the units of one drawing as the main scan finds them; the trans2 side is skipped.
// Without SeenTexts no unit is told new or repeated.
class CountTally : public ScanSink {
 public:
  // page: the drawing's code page, which %%nnn names a character of.
  CountTally(Host& host, DrawingCount& row, SeenTexts* seen, const CodePage* page = nullptr)
      : host_(host), row_(row), seen_(seen), page_(page) {}
  // Sorts the new words into the bands of their units' best matches among earlier
  // translations, weighted by `weights`.
  void QuoteAgainst(const EarlierTranslations* earlier, const BandWeights& weights) {
    earlier_ = earlier;
    weights_ = weights;
    row_.banded = earlier != nullptr;
  }

  bool WantsTrans2() const override { return false; }
  void Trans2Line(std::u16string_view) override {}
  void Segment(std::uint32_t id, std::u16string_view suffix, std::u16string_view text) override;
  bool WantsValues() const override { return true; }
  void Value(std::u16string_view template_line, const ValueContext& context) override;

 private:
  void Unit(const std::vector<xliff::Inline>& unit, std::u16string_view handle);

  Host& host_;
  DrawingCount& row_;
  SeenTexts* seen_;
  const CodePage* page_;
  const EarlierTranslations* earlier_ = nullptr;
  BandWeights weights_ = kDefaultBandWeights;
  std::deque<xliff::SegmentText> segments_;  // segments whose value has not come yet
};

}  // namespace verbadraft
