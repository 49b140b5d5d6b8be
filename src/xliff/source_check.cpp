#include "xliff/source_check.h"

#include <deque>
#include <unordered_map>

#include "codec/error.h"
#include "roundtrip/names.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"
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

struct Mismatch {
  std::uint64_t line;
};

// The units the extraction would write for the drawing, by id, with the drawing's scan held
// to the trans2 file line for line.
class DrawingUnits : public ScanSink {
 public:
  DrawingUnits(Utf16LineReader& trans2, const CodePage* page) : trans2_(trans2), page_(page) {}
  void Trans2Line(std::u16string_view line) override {
    std::u16string_view expected;
    if (!trans2_.Next(expected) || expected != line) throw Mismatch{trans2_.line_number()};
  }
  void Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) override {
    waiting_.push_back({id, std::u16string(text)});
  }
  bool WantsValues() const override { return true; }
  void Value(std::u16string_view template_line, const ValueContext& context) override {
    std::vector<SegmentText> mine;
    while (!waiting_.empty() &&
           template_line.find(IdentifierToken(waiting_.front().id)) != std::u16string_view::npos) {
      mine.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
    }
    if (mine.empty()) return;
    const std::string id = std::to_string(mine.front().id);
    for (const ValueUnit& u :
         BuildUnits(template_line, mine, {TextKindOf(context.object), page_})) {
      if (!HasLetter(u.content)) continue;  // not to translate: nothing to go stale
      units[u.paragraph == 0 ? id : id + "." + std::to_string(u.paragraph)] = {WordsOf(u.content),
                                                                               context.handle};
    }
  }
  struct Unit {
    std::u16string words, handle;
  };
  std::unordered_map<std::string, Unit> units;

 private:
  Utf16LineReader& trans2_;
  const CodePage* page_;
  std::deque<SegmentText> waiting_;
};

}  // namespace

std::vector<ChangedSource> ChangedSources(const std::string& path, const std::string& drawing,
                                          const std::string& trans2, Host& host,
                                          std::string& cause) {
  DrawingHeader header;
  {
    RefuseNonTextDrawing(drawing);
    ByteLineReader in(drawing);
    header = ScanHeader(in);
  }
  Utf16LineReader template_lines(trans2);
  DrawingUnits units(template_lines, header.ansi.get());
  try {
    ByteLineReader in(drawing);
    MainScan(in, header, host, units);
    std::u16string_view rest;
    if (template_lines.Next(rest)) throw Mismatch{template_lines.line_number()};
  } catch (const Mismatch& m) {
    cause = "the drawing " + Shown(drawing) + " does not give the trans2 file (from line " +
            std::to_string(m.line) +
            "): it is not the drawing the pair was extracted from, or "
            "other options were used";
    return {};
  }
  std::vector<ChangedSource> changed;
  Reader reader(path);
  UnitContent unit;
  while (reader.NextContent(unit)) {
    const std::string id = unit.paragraph == 0
                               ? std::to_string(unit.id)
                               : std::to_string(unit.id) + "." + std::to_string(unit.paragraph);
    const auto at = units.units.find(id);
    if (at == units.units.end()) continue;  // a unit for no value is told by the merge
    std::u16string words = WordsOf(unit.source);
    // Named by the drawing's handle: the object that would get the unit's translation.
    if (words != at->second.words)
      changed.push_back({id, at->second.handle, std::move(words), at->second.words});
    units.units.erase(at);  // of two units for one id the first counts
  }
  return changed;
}

}  // namespace verbadraft::xliff
