/*
 * Puts the XLIFF 1.2 writer, reader and source check behind one XliffFormat, which Format() hands
 * out. Each call builds a new Writer or Reader from its arguments.
 */
#include "xliff/xliff.h"

#include "xliff/reader.h"
#include "xliff/source_check.h"
#include "xliff/writer.h"

namespace verbadraft::xliff {

namespace {

class Xliff12 : public XliffFormat {
 public:
  std::unique_ptr<XliffExtraction> Write(const XliffFile& file, const DrawingHeader& header,
                                         Utf16Writer& trans2, Host& host) const override {
    return std::make_unique<Writer>(file, header, trans2, host);
  }
  std::unique_ptr<UnitReader> Read(const std::string& path) const override {
    return std::make_unique<Reader>(path);
  }
  std::unique_ptr<SourceCheck> CheckSources(const UnitStore& units) const override {
    return xliff::CheckSources(units);
  }
};

}  // namespace

const XliffFormat& Format() {
  // A function-local static is built once, on the first call, and every caller gets that same
  // object.
  static const Xliff12 format;
  return format;
}

}  // namespace verbadraft::xliff
