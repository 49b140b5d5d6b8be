// The quote analysis of one drawing: the units the XLIFF extraction would write, built by the
// XLIFF module's own unit building without writing any file, counted and told new or repeated.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "count/count.h"
#include "roundtrip/scanner.h"
#include "xliff/units.h"

namespace verbadraft {

// The texts met so far in a run, one copy of each, to tell repeated units.
class SeenTexts {
 public:
  bool Has(std::u16string_view text) const { return texts_.find(text) != texts_.end(); }
  void Add(std::u16string text) { texts_.insert(std::move(text)); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
      return std::hash<std::u16string_view>{}(s);
    }
  };
  std::unordered_set<std::u16string, Hash, std::equal_to<>> texts_;
};

// The texts of one drawing's units, each with the words of its first occurrence in the drawing
// and their band, so that a drawing is counted apart from the drawings before it: its units are
// told new or repeated within it as they come, and against the drawings before it once those are
// counted. A drawing that could not be counted adds nothing to the run's texts.
class DrawingTexts {
 public:
  // Whether an earlier unit of the drawing had this text; remembers it if not, with its words.
  bool Seen(std::u16string_view text, std::int64_t words);
  // The band of the unit remembered last.
  void Band(std::size_t band) { last_->second.band = static_cast<int>(band); }
  // The units the drawing counted new whose text came in the drawings before it (in `seen`)
  // become repeated units in row, their words leaving their bands; the others join `seen`.
  void Settle(SeenTexts& seen, DrawingCount& row, const BandWeights& weights);

 private:
  struct First {
    std::int64_t words = 0;
    int band = -1;  // none: not quoted against earlier translations
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
      return std::hash<std::u16string_view>{}(s);
    }
  };
  using Texts = std::unordered_map<std::u16string, First, Hash, std::equal_to<>>;
  Texts texts_;
  Texts::iterator last_;
};

// What a unit is compared by: its text runs joined (formatting codes removed), each run of
// white space made one space, none at either end; case kept.
std::u16string RepetitionKey(const std::vector<xliff::Inline>& unit);

// Adds up the units of one drawing as the main scan finds them; the trans2 side is skipped.
// Without DrawingTexts no unit is told new or repeated.
class CountTally : public ScanSink {
 public:
  // page: the drawing's code page, which %%nnn names a character of.
  CountTally(Host& host, DrawingCount& row, DrawingTexts* seen, const CodePage* page = nullptr)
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
  DrawingTexts* seen_;
  const CodePage* page_;
  const EarlierTranslations* earlier_ = nullptr;
  BandWeights weights_ = kDefaultBandWeights;
  std::deque<xliff::SegmentText> segments_;  // segments whose value has not come yet
};

}  // namespace verbadraft
