// The drawing round trip on any input: what extraction accepts rebuilds from its untouched
// pair, and the rebuilt drawing extracts again to the very same trans1 file.
#include <cstddef>
#include <cstdint>

#include "fuzz_host.h"

using namespace verbadraft;
using namespace verbadraft::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = WorkFolder();
  Clear(folder);
  Write(folder / "d.dxf", std::string_view(reinterpret_cast<const char*>(data), size));

  QuietHost host;
  if (!ExtractText(host, {folder.string(), {"d.dxf"}}).ok()) return 0;  // refused: fine
  const std::string trans1 = Read(folder / "d-trans1.txt");

  const RunResult rebuilt = ReconstructDxf(host, {folder.string(), {"d-trans1.txt"}});
  if (!rebuilt.ok()) Broken("an untouched pair did not rebuild", host);

  std::filesystem::rename(folder / "d-trans.dxf", folder / "e.dxf");
  if (!ExtractText(host, {folder.string(), {"e.dxf"}}).ok())
    Broken("the rebuilt drawing was refused", host);
  if (Read(folder / "e-trans1.txt") != trans1)
    Broken("the rebuilt drawing extracts to another trans1 file", host);
  return 0;
}
