// The command line as the core takes paths: bytes as the system gives them on POSIX systems,
// UTF-8 on Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace verbadraft {

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// How many files a run works on at once by default: one per core.
int DefaultJobs();
// The value of the --jobs at args[i], a whole number from 1 to 256, taken with it (i moves onto
// the value); nullopt for a missing or other value, whose usage line is kJobsUsage.
std::optional<int> TakeJobs(const std::vector<std::string>& args, std::size_t& i);
inline constexpr const char* kJobsUsage =
    "--jobs needs a number of files to work on at once, from 1 to 256";

}  // namespace verbadraft
