#include "roundtrip/text_changes.h"

#include "codec/error.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

struct Changed {};  // ends the scan at the first difference

class Comparison : public ScanSink {
 public:
  explicit Comparison(Translations& translations) : translations_(translations) {}
  bool WantsTrans2() const override { return false; }
  void Trans2Line(std::u16string_view) override {}
  void Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) override {
    const auto translation = translations_.Find(id);
    if (!translation || *translation != text) throw Changed{};
  }

 private:
  Translations& translations_;
};

}  // namespace

bool AnyTextChanged(Host& host, const std::string& source, const DrawingHeader& header,
                    Translations& translations) {
  Comparison comparison(translations);
  try {
    ByteLineReader in(source);
    MainScan(in, header, host, comparison);
  } catch (const Changed&) {
    return true;
  } catch (const Error&) {
    return true;  // a drawing that cannot be compared is taken as changed, as without it
  }
  return false;
}

}  // namespace verbadraft
