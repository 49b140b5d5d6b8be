// The command line as the core takes paths: bytes as the system gives them on POSIX systems,
// UTF-8 on Windows.
#pragma once

#include <string>
#include <vector>

namespace verbadraft {

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace verbadraft
