// The preview of any file: it is refused with a message, or drawn within its work as an SVG
// picture that parses as XML, with the findings of a check report whose fields hold bytes that
// are no UTF-8; it never crashes and never runs long.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "codec/error.h"
#include "drawing/drawing.h"
#include "fuzz_host.h"

using namespace verbadraft;
using namespace verbadraft::fuzz;

namespace {

// A smaller work than a preview's, so that each input is drawn in a fraction of a second; the
// bounds hold the same way.
constexpr std::uint64_t kBudget = 200'000;

const std::vector<drawing::Finding>& Findings() {
  static const std::vector<drawing::Finding> findings = {
      {"1", "1", "TEXT", "0", "too-wide", "12% wider", "Door", "T\xC3\xBCr"},
      {"2", "2A", "MTEXT", "W\xE4nde", "narrowed", "\xFF\xFE", "a\\U+0041\x01", "<&\">"},
      {"3", "20", "TEXT", "0", "missing-glyphs", "", "\xED\xA0\x80", "\xEF\xBF\xBF"},
  };
  return findings;
}

void Silent(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    xmlSetGenericErrorFunc(nullptr, Silent);
    return true;
  }();
  (void)quiet;
  const std::filesystem::path& folder = WorkFolder();
  Clear(folder);
  Write(folder / "d.dxf", std::string_view(reinterpret_cast<const char*>(data), size));
  drawing::Geometry geometry;
  try {
    geometry = drawing::ReadDrawing((folder / "d.dxf").string(), kBudget);
  } catch (const Error& e) {
    if (e.Describe().find("d.dxf") == std::string::npos) {
      std::fprintf(stderr, "a refusal that does not name the file: %s\n", e.Describe().c_str());
      std::abort();
    }
    return 0;
  }
  std::string svg;
  drawing::WriteSvg(geometry, Findings(), [&](std::string_view piece) { svg += piece; });
  xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "picture.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                                    XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    const xmlError* error = xmlGetLastError();
    std::fprintf(stderr, "the picture is not well-formed XML: %s\n%.4000s\n",
                 error != nullptr && error->message != nullptr ? error->message : "?",
                 svg.c_str());
    std::abort();
  }
  xmlFreeDoc(doc);
  return 0;
}
