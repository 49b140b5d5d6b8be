// Names the runs form from a selection: full paths and the names of the files beside them.
#pragma once

#include <string>
#include <string_view>

namespace verbadraft {

// The folder's separator on this system.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The folder, one separator and the name (a root folder thus gives a doubled separator).
std::string JoinPath(const std::string& folder, const std::string& name);
// The path less its last n characters, counted as the UTF-16 units of its text. Throws Error
// when the path is not longer than that.
std::string DropLastChars(const std::string& path, std::size_t n);
// filecheck: true when the path names an existing ordinary file.
bool filecheck(const std::string& path);

}  // namespace verbadraft
