// The command line as the core takes paths: bytes as the system gives them on POSIX systems,
// UTF-8 on Windows.
#pragma once

#include <string>
#include <vector>

namespace verbadraft {

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// How many files a run works on at once by default: one per core.
int DefaultJobs();
// The value of --jobs: a whole number from 1 to 256; false for anything else.
bool ParseJobs(const std::string& value, int& jobs);

}  // namespace verbadraft
