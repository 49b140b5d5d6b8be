#include "tm/tmx_reader.h"

#include "codec/error.h"

namespace verbadraft::tm {

void AddTmxFile(TranslationMemory&, int, const std::string& path) {
  throw Error("TMX files cannot be read yet", path);
}

}  // namespace verbadraft::tm
