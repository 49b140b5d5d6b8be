#include "xliff/source_check.h"

#include <algorithm>
#include <deque>

#include "xliff/reader.h"
#include "xliff/units.h"

namespace verbadraft::xliff {

namespace {

// The words of a unit's part: its text runs one after the other.
std::u16string WordsOf(const std::vector<Inline>& part) {
  std::u16string words;
  for (const UnitPiece& p : PiecesOf(part))
    if (!p.code) words += p.text;
  return words;
}

// The units the extraction would write for the drawing, each set beside the file's unit of the
// same id as the drawing's pass reaches its value.
class UnitSourceCheck : public SourceCheck {
 public:
  explicit UnitSourceCheck(const UnitStore& units) : units_(units) {}
  void Start(const DrawingHeader& header) override { header_ = header; }
  void Segment(std::uint32_t id, std::u16string_view text) override {
    waiting_.push_back({id, std::u16string(text)});
  }
  bool WantsValues() const override { return true; }
  void Value(std::u16string_view template_line, const ValueContext& context) override {
    const std::vector<SegmentText> mine = TakeSegmentsOf(waiting_, template_line);
    if (mine.empty()) return;
    const std::uint32_t id = mine.front().id;
    for (const ValueUnit& u :
         BuildUnits(template_line, mine, {TextKindOf(context.object), header_.ansi.get()})) {
      if (!HasLetter(u.content)) continue;  // not to translate: nothing to go stale
      std::uint32_t order = 0;
      if (!units_.SourceWords(id, u.paragraph, file_words_, order)) continue;  // told by the merge
      std::u16string words = WordsOf(u.content);
      // Named by the drawing's handle: the object that would get the unit's translation.
      if (words != file_words_)
        changed_.push_back(
            {order, {UnitStore::UnitId(id, u.paragraph), context.handle, file_words_, words}});
    }
  }
  std::vector<ChangedSource> Changed() override {
    std::stable_sort(changed_.begin(), changed_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ChangedSource> changed;
    for (auto& c : changed_) changed.push_back(std::move(c.second));
    return changed;
  }

 private:
  const UnitStore& units_;
  DrawingHeader header_;
  std::deque<SegmentText> waiting_;
  std::u16string file_words_;
  std::vector<std::pair<std::uint32_t, ChangedSource>>
      changed_;  // with the unit's place in the file
};

}  // namespace

std::unique_ptr<SourceCheck> CheckSources(const UnitStore& units) {
  return std::make_unique<UnitSourceCheck>(units);
}

}  // namespace verbadraft::xliff
