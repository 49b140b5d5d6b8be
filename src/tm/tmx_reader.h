// Translation memory exchange files (TMX 1.4b) read into the memory: each <tu>'s variant in the
// source language and the one in another language, its inline elements as codes.
#pragma once

#include <string>

#include "tm/memory.h"

namespace verbadraft::tm {

// Adds the translation units of a TMX file. Throws Error, with the file and line, for a file
// that is not well-formed TMX.
void AddTmxFile(TranslationMemory& memory, int file, const std::string& path);

}  // namespace verbadraft::tm
