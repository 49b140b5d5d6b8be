/*
 * Turns the process's command line into the arguments after the program's name and reads the value
 * of --jobs. On Windows the arguments come from the wide command line, converted to UTF-8.
 * Elsewhere argv is copied as it is.
 */
#include "cli/arguments.h"

#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <shellapi.h>
#include <windows.h>
#endif

namespace verbadraft {

#ifdef _WIN32

// argv holds the arguments in the ANSI code page, which cannot spell every file name; the
// wide command line holds them whole.
std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    // A failed conversion gives a size of 0, but one NUL is still kept, so the resize below leaves
    // an empty string and cannot run below zero.
    std::string utf8(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);  // the terminating NUL
    args.push_back(std::move(utf8));
  }
  LocalFree(wide);
  return args;
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may report 0 when the core count is unknown, and then one job is used.
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::optional<int> TakeJobs(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) return std::nullopt;
  const std::string& value = args[i + 1];
  // The cap of three digits keeps n below 1000, so it cannot overflow: "08" gives 8, and "300" or
  // "0" is refused by the range check.
  if (value.empty() || value.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 256) return std::nullopt;
  // i moves onto the value only on success, so the caller's loop then steps past it.
  ++i;
  return n;
}

}  // namespace verbadraft
