// Re-construction of any trans1 file against the fixed trans2 file of one drawing: it fails
// with a message or writes a drawing that extraction reads again, and it never crashes.
#include <cstddef>
#include <cstdint>

#include "fuzz_host.h"

using namespace verbadraft;
using namespace verbadraft::fuzz;

namespace {

// The pair of the fixed drawing, extracted once.
const std::string& FixedTrans2() {
  static const std::string trans2 = [] {
    const std::filesystem::path& folder = WorkFolder();
    Clear(folder);
    std::filesystem::copy_file(VERBADRAFT_FUZZ_DRAWING, folder / "d.dxf");
    QuietHost host;
    if (!ExtractText(host, {folder.string(), {"d.dxf"}}).ok())
      Broken("the fixed drawing was refused", host);
    return Read(folder / "d-trans2.txt");
  }();
  return trans2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& trans2 = FixedTrans2();
  const std::filesystem::path& folder = WorkFolder();
  Clear(folder);
  Write(folder / "d-trans2.txt", trans2);
  Write(folder / "d-trans1.txt", std::string_view(reinterpret_cast<const char*>(data), size));

  QuietHost host;
  const RunResult rebuilt = ReconstructDxf(host, {folder.string(), {"d-trans1.txt"}});
  if (rebuilt.failed) {
    if (host.boxes.empty()) Broken("a failed rebuild said nothing", host);
    return 0;
  }
  if (rebuilt.processed != 1) Broken("the rebuild neither failed nor wrote its drawing", host);
  std::filesystem::rename(folder / "d-trans.dxf", folder / "e.dxf");
  // A NUL character of a translation is written as a NUL byte, and extraction refuses a
  // drawing with one near its start as binary data: such a drawing is not read again here.
  if (Read(folder / "e.dxf").find('\0') != std::string::npos) return 0;
  if (!ExtractText(host, {folder.string(), {"e.dxf"}}).ok())
    Broken("the rebuilt drawing was refused", host);
  return 0;
}
