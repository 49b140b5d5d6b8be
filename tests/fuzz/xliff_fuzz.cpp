// Re-construction from any XLIFF file against the fixed trans2 file of one drawing: it fails
// with a message, or writes a drawing that extraction reads again and that holds exactly the
// objects of the source drawing; it never crashes.
#include <cstddef>
#include <cstdint>

#include "../support/objects.h"
#include "fuzz_host.h"
#include "xliff/xliff.h"

using namespace verbadraft;
using namespace verbadraft::fuzz;
using verbadraft::testing::Objects;

namespace {

class XliffHost : public QuietHost {
 public:
  explicit XliffHost(bool xliff) : xliff_(xliff) {}
  bool Option(Flag flag) override {
    return flag == Flag::kXliff ? xliff_ : QuietHost::Option(flag);
  }
  const XliffFormat* Xliff() override { return &xliff::Format(); }

 private:
  bool xliff_;
};

// The fixed drawing and its trans2 file, extracted once.
const Fixed& FixedPair() {
  static const Fixed fixed = [] {
    XliffHost host(true);
    return ExtractFixed(host);
  }();
  return fixed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixed& fixed = FixedPair();
  const std::filesystem::path& folder = WorkFolder();
  Clear(folder);
  Write(folder / "d-trans2.txt", fixed.trans2);
  Write(folder / "d-trans1.xlf", std::string_view(reinterpret_cast<const char*>(data), size));

  XliffHost host(false);
  const RunResult rebuilt = ReconstructDxf(host, {folder.string(), {"d-trans1.xlf"}});
  if (rebuilt.failed) {
    if (host.boxes.empty()) Broken("a failed rebuild said nothing", host);
    if (std::filesystem::exists(folder / "d-trans.dxf"))
      Broken("a failed rebuild left a drawing", host);
    return 0;
  }
  if (rebuilt.processed != 1) Broken("the rebuild neither failed nor wrote its drawing", host);
  const std::string drawing = Read(folder / "d-trans.dxf");
  if (Objects(drawing) != Objects(fixed.drawing))
    Broken("the rebuilt drawing holds other objects than the source drawing", host);
  std::filesystem::rename(folder / "d-trans.dxf", folder / "e.dxf");
  if (!ExtractText(host, {folder.string(), {"e.dxf"}}).ok())
    Broken("the rebuilt drawing was refused", host);
  return 0;
}
