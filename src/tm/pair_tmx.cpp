// A text pair's translation memory, gathered beside the rebuild's read of the drawing: each
// value's segments are set beside the pair's translations as the read reaches them, and the
// translated ones go straight into the TMX file, so that neither the drawing's texts nor the
// units are held.
#include <deque>
#include <optional>

#include "codec/error.h"
#include "roundtrip/earlier.h"
#include "roundtrip/languages.h"
#include "roundtrip/names.h"
#include "roundtrip/scanner.h"
#include "roundtrip/translations.h"
#include "tm/tmx_writer.h"

namespace verbadraft::tm {

namespace {

// The units held back until the source language is told by their script, when the user chose
// none: the first few hundred translated texts tell it as well as all of them.
constexpr std::size_t kUnitsForTheLanguage = 256;

class PairTmx : public PairMemory {
 public:
  PairTmx(std::string tmx, std::string drawing, const Translations& translations, Host& host)
      : tmx_(std::move(tmx)),
        drawing_(std::move(drawing)),
        translations_(translations),
        source_language_(host.SourceLanguage()),
        target_language_(host.TargetLanguage()) {
    if (target_language_.empty()) target_language_ = "und";
  }

  void Segment(std::uint32_t id, std::u16string_view text) override {
    waiting_.push_back({id, std::u16string(text)});
  }
  bool WantsValues() const override { return true; }
  void Value(std::u16string_view template_line, const ValueContext& context) override {
    for (xliff::SegmentText& segment : xliff::TakeSegmentsOf(waiting_, template_line)) {
      const std::optional<std::u16string_view> target = translations_.Peek(segment.id);
      if (!target || target->empty() || *target == segment.text || failure_) continue;
      Take({segment.id, std::move(segment.text), context.handle}, *target);
    }
  }

  void Write(const DrawingPassEnd& end, Host& host) override {
    std::string why_not;
    if (end.error) {
      why_not = "the drawing cannot be read: " + Shown(end.error->Describe());
    } else if (end.mismatch != 0) {
      why_not = "the drawing " + Shown(drawing_) +
                " no longer matches the trans2 file (from line " + std::to_string(end.mismatch) +
                "), or was extracted with other options";
    } else if (failure_) {
      why_not = *failure_;
    }
    if (!why_not.empty()) {
      writer_.reset();  // its temporary file goes with it
      host.AppendLog("No translation memory written (" + Shown(tmx_) + "): " + why_not + "\r\n");
      return;
    }
    try {
      if (!writer_ && !held_.empty()) Open();
      if (!writer_) return;
      writer_->Complete();
    } catch (const Error& e) {
      writer_.reset();
      throw;
    }
    host.AppendLog("Translation memory: " + std::to_string(writer_->units()) + " units - " +
                   Shown(tmx_) + "\r\n");
  }

 private:
  struct Unit {
    std::uint32_t id;
    std::u16string source, handle;
  };
  struct Held {
    Unit unit;
    std::u16string target;
  };

  void Take(Unit unit, std::u16string_view target) {
    try {
      if (writer_) return Put(unit, target);
      scripts_.Add(unit.source);
      held_.push_back({std::move(unit), std::u16string(target)});
      if (held_.size() >= kUnitsForTheLanguage) Open();
    } catch (const Error& e) {
      // Told on the run's thread, when the memory would have been written.
      failure_ = e.Describe();
      writer_.reset();
      held_.clear();
    }
  }
  void Open() {
    const std::string source = source_language_.empty() ? scripts_.Language() : source_language_;
    writer_ = std::make_unique<TmxWriter>(
        tmx_,
        TmxHeader{source, target_language_, drawing_.substr(drawing_.find_last_of("/\\") + 1)});
    for (const Held& h : held_) Put(h.unit, h.target);
    held_.clear();
  }
  void Put(const Unit& unit, std::u16string_view target) {
    writer_->Unit(std::to_string(unit.id), unit.handle, xliff::TextInlines(unit.source),
                  xliff::TextInlines(target));
  }

  std::string tmx_, drawing_;
  const Translations& translations_;
  std::string source_language_, target_language_;
  std::deque<xliff::SegmentText> waiting_;
  std::vector<Held> held_;
  ScriptTally scripts_;
  std::unique_ptr<TmxWriter> writer_;
  std::optional<std::string> failure_;
};

}  // namespace

std::unique_ptr<PairMemory> MakePairTmx(const std::string& tmx, const std::string& drawing,
                                        const Translations& translations, Host& host) {
  return std::make_unique<PairTmx>(tmx, drawing, translations, host);
}

}  // namespace verbadraft::tm
