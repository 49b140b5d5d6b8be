// Re-construction of any trans1 file against the fixed trans2 file of one drawing: it fails
// with a message, or writes a drawing that extraction reads again and that holds exactly the
// objects of the source drawing, whatever control characters the texts hold; it never crashes.
#include <cstddef>
#include <cstdint>

#include "../support/objects.h"
#include "fuzz_host.h"

using namespace verbadraft;
using namespace verbadraft::fuzz;
using verbadraft::testing::Objects;

namespace {

// The fixed drawing and its trans2 file, extracted once.
const Fixed& FixedPair() {
  static const Fixed fixed = [] {
    QuietHost host;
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
  Write(folder / "d-trans1.txt", std::string_view(reinterpret_cast<const char*>(data), size));

  QuietHost host;
  const RunResult rebuilt = ReconstructDxf(host, {folder.string(), {"d-trans1.txt"}});
  if (rebuilt.failed) {
    if (host.boxes.empty()) Broken("a failed rebuild said nothing", host);
    return 0;
  }
  if (rebuilt.processed != 1) Broken("the rebuild neither failed nor wrote its drawing", host);
  if (Objects(Read(folder / "d-trans.dxf")) != Objects(fixed.drawing))
    Broken("the rebuilt drawing holds other objects than the source drawing", host);
  std::filesystem::rename(folder / "d-trans.dxf", folder / "e.dxf");
  if (!ExtractText(host, {folder.string(), {"e.dxf"}}).ok())
    Broken("the rebuilt drawing was refused", host);
  return 0;
}
