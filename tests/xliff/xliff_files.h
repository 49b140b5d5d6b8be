// What the XLIFF run tests share: a host that rebuilds through XLIFF, a small drawing with a
// paragraph text, an attribute and a number, and the files of a pair beside it.
#pragma once

#include <string>
#include <vector>

#include "roundtrip/drawings.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/xliff.h"

namespace verbadraft::testing {

class XliffHost : public RecordingHost {
 public:
  std::string source_language;
  XliffHost() { flags[Flag::kXliff] = true; }
  const XliffFormat* Xliff() override { return &xliff::Format(); }
  std::string SourceLanguage() override { return source_language; }
  std::string TargetLanguage() override { return "de-DE"; }
};

// How often what stands in s.
inline std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// A drawing of a paragraph text with codes, an attribute in a block and a number.
inline std::string XliffFixture() {
  std::vector<std::string> mtext = {
      "  0",       "MTEXT", "  5",
      "2A",        "100",   "AcDbEntity",
      "  8",       "Notes", "100",
      "AcDbMText", " 10",   "5.0",
      " 20",       "6.0",   " 30",
      "0.0",       "  1",   "{\\fArial|b1;Item 0: }{\\C1;check}\\P\\U+00D8 20 mm"};
  std::vector<std::string> attrib = {
      "  0", "INSERT", "  2", "TITLE", "  0", "ATTRIB",   "  8", "Frame",         "100", "AcDbText",
      " 10", "1.0",    " 20", "2.0",   "  1", "Drawn by", "100", "AcDbAttribute", "  2", "DRAWN"};
  return Drawing("AC1015", mtext + attrib + Text("12.5") + MText("{\\C1;}"));
}

struct Files {
  TempDir dir;
  std::string drawing, xlf, trans2, dxf;
  Files()
      : drawing(dir / "plan.dxf"),
        xlf(dir / "plan-trans1.xlf"),
        trans2(dir / "plan-trans2.txt"),
        dxf(dir / "plan-trans.dxf") {}
};

}  // namespace verbadraft::testing
