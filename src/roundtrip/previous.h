// Re-extraction never loses a translation: a translation file that holds translations is kept,
// one generation, as NAME-trans1.previous.txt (or .previous.xlf) before the new one replaces it.
#pragma once

#include <optional>
#include <string>

namespace verbadraft {

// "floor-trans1.txt" gives "floor-trans1.previous.txt", "floor-trans1.xlf"
// "floor-trans1.previous.xlf".
std::string PreviousPath(const std::string& trans1);

// Whether the translation file at `existing` holds translations that `fresh`, the file the
// extraction just wrote, would wipe out: a text file that differs from it in any byte, an XLIFF
// file with any target that differs from it in any byte. A file that is not there holds none.
bool HoldsTranslations(const std::string& existing, const std::string& fresh, bool xliff);

// Whether an XLIFF file has a <target> element: one without holds no translation to keep or to
// carry over.
bool HasTarget(const std::string& path);

// Copies the file to its PreviousPath, through a temporary file renamed into place, so that a
// failure leaves the previous copy whole. Returns the copy's path.
std::string KeepPrevious(const std::string& trans1);

}  // namespace verbadraft
