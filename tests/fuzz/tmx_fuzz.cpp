// Extraction of the fixed drawing with any TMX file as its earlier translations: the file is
// refused with a message, or its translations go into an XLIFF file that the rebuild reads as
// XLIFF 1.2 and either refuses with a message (a translation may hold a character no drawing
// can) or rebuilds into the drawing's very objects; it never crashes.
#include <cstddef>
#include <cstdint>

#include "../support/objects.h"
#include "fuzz_host.h"
#include "tm/earlier_files.h"
#include "xliff/xliff.h"

using namespace verbadraft;
using namespace verbadraft::fuzz;
using verbadraft::testing::Objects;

namespace {

class ReuseHost : public QuietHost {
 public:
  std::vector<std::string> earlier;
  bool Option(Flag flag) override { return flag == Flag::kXliff || QuietHost::Option(flag); }
  const XliffFormat* Xliff() override { return &xliff::Format(); }
  const MemoryFormat* Memory() override { return &verbadraft::tm::Format(); }
  std::vector<std::string> EarlierFiles() override { return earlier; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = WorkFolder();
  Clear(folder);
  std::filesystem::copy_file(VERBADRAFT_FUZZ_DRAWING, folder / "d.dxf");
  Write(folder / "m.tmx", std::string_view(reinterpret_cast<const char*>(data), size));

  ReuseHost host;
  host.earlier = {(folder / "m.tmx").string()};
  const RunResult extracted = ExtractText(host, {folder.string(), {"d.dxf"}});
  if (extracted.failed) {
    if (host.boxes.empty()) Broken("a refused memory said nothing", host);
    if (std::filesystem::exists(folder / "d-trans1.xlf"))
      Broken("a refused memory left a translation file", host);
    return 0;
  }
  if (!extracted.ok()) Broken("the extraction neither failed nor went through", host);
  // Whatever the memory held, the file written is XLIFF that the rebuild reads.
  host.earlier.clear();
  const RunResult rebuilt = ReconstructDxf(host, {folder.string(), {"d-trans1.xlf"}});
  if (rebuilt.failed) {
    if (host.boxes.empty()) Broken("a refused rebuild said nothing", host);
    if (host.log.find("is not well-formed") != std::string::npos ||
        host.log.find("no XLIFF 1.2 document") != std::string::npos)
      Broken("the XLIFF file written with the memory is no XLIFF", host);
    return 0;
  }
  if (Objects(Read(folder / "d-trans.dxf")) != Objects(Read(folder / "d.dxf")))
    Broken("the rebuilt drawing holds other objects than the source drawing", host);
  return 0;
}
