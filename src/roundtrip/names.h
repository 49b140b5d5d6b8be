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
// The path less its last n characters, counted as the UTF-16 units of its text. A byte that is
// no part of a UTF-8 character counts as one character; every byte that stays is kept as it is,
// so that a name the system gave in another encoding still names the same folder. Throws Error
// when the path is not longer than that.
std::string DropLastChars(const std::string& path, std::size_t n);
// filecheck: true when the path names an existing ordinary file.
bool filecheck(const std::string& path);
// True when something a run would replace lies at the path: a file, or a symbolic link whether
// or not it leads anywhere. Runs ask before replacing it.
bool TargetExists(const std::string& path);
// A path or a message as the user is shown it: valid UTF-8, each byte that is no part of a
// UTF-8 character shown as U+FFFD. Never used to name a file.
std::string Shown(std::string_view text);

}  // namespace verbadraft
