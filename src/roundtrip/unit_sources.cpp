#include "roundtrip/unit_sources.h"

#include "codec/error.h"
#include "roundtrip/paragraphs.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

class UnitTextCollector : public ScanSink {
 public:
  UnitTextCollector(Translations& texts, std::map<std::uint64_t, std::u16string>& lines)
      : texts_(texts), lines_(lines) {}
  void Trans2Line(std::u16string_view line) override {
    ++number_;
    for (std::size_t k = line.find(u"##"); k != std::u16string_view::npos;
         k = line.find(u"##", k + 1)) {
      if (IsTokenAt(line, k)) {
        lines_.emplace(number_, line);
        break;
      }
    }
  }
  void Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) override {
    texts_.Add(id, text, 0);
  }

 private:
  Translations& texts_;
  std::map<std::uint64_t, std::u16string>& lines_;
  std::uint64_t number_ = 0;
};

}  // namespace

void UnitSourceTexts::Load() {
  loaded_ = true;
  try {
    RefuseNonTextDrawing(drawing_);
    DrawingHeader header;
    {
      ByteLineReader in(drawing_);
      header = ScanHeader(in);
    }
    ByteLineReader in(drawing_);
    UnitTextCollector collector(texts_, lines_);
    MainScan(in, header, host_, collector);
  } catch (const Error&) {
    // No drawing, or one that cannot be read: no source text to keep.
    lines_.clear();
  }
}

bool UnitSourceTexts::Holds(std::uint64_t line_number, std::u16string_view line) {
  if (!loaded_) Load();
  auto at = lines_.find(line_number);
  return at != lines_.end() && at->second == line;
}

}  // namespace verbadraft
