// The earlier translation files an extraction or a count takes its matches from: XLIFF files,
// TMX files, and trans1 text files with their trans2 file and drawing beside them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "roundtrip/earlier.h"
#include "tm/memory.h"

namespace verbadraft::tm {

// Reads the files, oldest first by their modification time (files of the same time in the
// order given), into one memory; logs the sources that a newer file translates differently.
// Throws Error, naming the file and the cause, for a file that cannot be read.
// `replaced` as MemoryFormat::Load.
std::unique_ptr<TranslationMemory> LoadEarlier(const std::vector<std::string>& files,
                                               const std::string& replaced, Host& host);

// Adds the translated units of one file.
void AddXliffFile(TranslationMemory& memory, int file, const std::string& path);
void AddTextPair(TranslationMemory& memory, int file, const std::string& trans1, Host& host);

// What the hosts hand to the runs.
const MemoryFormat& Format();

}  // namespace verbadraft::tm
