// The source texts of a drawing, for the values a translation file lacks: read from the drawing
// the trans2 file was extracted from (NAME.dxf beside NAME-trans1.xlf) by the rebuild's pass over
// it, in step with the merge, and used only where that drawing still gives the same template
// line. The pass keeps, for the merge, only the lines that lack a unit of the file (a bounded
// queue of them) and the texts of the values that may have structural copies after them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "roundtrip/copy_units.h"
#include "roundtrip/drawing_pass.h"
#include "roundtrip/unit_store.h"

namespace verbadraft {

class UnitSourceTexts : public DrawingReader {
 public:
  // The units of the file; without the drawing beside it, no value keeps a source text.
  UnitSourceTexts(const UnitStore& units, bool drawing_beside)
      : units_(units), beside_(drawing_beside) {}

  // The merge's side. Whether the drawing's extraction gives this template line on this line
  // of the trans2 file: the segments of its tokens are then the drawing's own. Waits for the
  // pass to get there.
  bool Holds(std::uint64_t line_number, std::u16string_view line);
  // The source text of a segment of the line that Holds last found.
  std::optional<std::u16string_view> Find(std::uint32_t id) const;

  // The pass's side.
  bool WantsLines() const override { return true; }
  void Line(std::uint64_t number, std::u16string_view line, bool same) override;
  void Segment(std::uint32_t id, std::u16string_view text) override;
  void End() override;
  void Release() override;

 private:
  // A template line the merge will find a unit missing in, with its segments' texts.
  struct Held {
    std::uint64_t number = 0;
    std::u16string line;
    std::vector<std::pair<std::uint32_t, std::u16string>> texts;
  };
  // Whether the merge finds a paragraph of this template line without its unit.
  bool LacksUnit(std::u16string_view line, std::size_t first_token) const;
  // Hands the line to the merge, waiting while the queue is full.
  void Hand(Held held);

  const UnitStore& units_;
  const bool beside_;

  // The pass's own.
  CopyUnits copies_;  // follows the drawing's objects and blocks, as the merge's follows its own
  std::vector<std::pair<std::uint32_t, std::u16string>> recent_;  // segments of the coming line
  std::unordered_map<std::uint32_t, std::u16string> kept_;  // texts that copies may take again
  std::vector<std::uint32_t> ids_;

  // Shared, under the mutex.
  static constexpr std::size_t kQueue = 256;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Held> queue_;
  std::uint64_t reached_ = 0;  // the pass is past this line (told when the merge waits)
  bool ended_ = false;
  std::atomic<bool> released_{false};
  std::atomic<std::uint64_t> wanted_{0};  // the line the merge waits for, 0 when none

  // The merge's own.
  std::optional<Held> current_;
};

}  // namespace verbadraft
