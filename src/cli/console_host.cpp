/*
 * Sends the console host's output to two streams: progress to standard output, and notes and
 * messages to standard error. Each write to standard error first flushes standard output, so the
 * two streams appear in the order they were written. Yes/no questions are answered by the standing
 * --yes/--no answer, else at a terminal, else with No. Command-line paths are also split here into
 * selections, one per run of consecutive paths in one folder.
 */
#include "cli/console_host.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "layout/review.h"
#include "roundtrip/names.h"
#include "tm/earlier_files.h"
#include "xliff/xliff.h"

#ifdef _WIN32
#include <io.h>
#define VD_ISATTY _isatty
#define VD_FILENO _fileno
#else
#include <unistd.h>
#define VD_ISATTY isatty
#define VD_FILENO fileno
#endif

namespace verbadraft {

namespace {

// Drops only the \r of each \r\n pair: "a\r\nb\r" gives "a\nb\r".
std::string PlainNewlines(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    s.push_back(text[i]);
  }
  return s;
}

std::string TitleOf(std::string_view title) {
  return title.empty() ? std::string("Verbadraft") : std::string(title);
}

}  // namespace

std::vector<FileSelection> SelectionsByFolder(const std::vector<std::string>& paths) {
  std::vector<FileSelection> runs;
  for (const auto& path : paths) {
    // When kSeparator is a backslash, either slash cuts the folder off; otherwise only '/' does.
    const std::size_t cut = path.find_last_of(kSeparator == '\\' ? "\\/" : "/");
    std::string folder, name;
    if (cut == std::string::npos) {
      folder = ".";
      name = path;
    } else {
      folder = path.substr(0, cut);  // at the root: "" and the separator
      name = path.substr(cut + 1);
    }
    // Only neighbours share a selection: a/x, b/y, a/z give three selections, with folder a twice.
    if (runs.empty() || runs.back().folder != folder) runs.push_back({folder, {}});
    runs.back().names.push_back(name);
  }
  return runs;
}

void ConsoleHost::Print(std::string_view piece) {
  std::string s = PlainNewlines(piece);
  std::fwrite(s.data(), 1, s.size(), stdout);
}

void ConsoleHost::AppendNote(std::string_view piece) {
  std::fflush(stdout);
  std::string s = PlainNewlines(piece);
  // The blank line that ends a drawing's part of the log belongs to the progress.
  if (s.ends_with("\n\n")) {
    s.pop_back();
    std::fwrite(s.data(), 1, s.size(), stderr);
    std::fflush(stderr);
    Print("\n");
    return;
  }
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

void ConsoleHost::RepaintStatus() { std::fflush(stdout); }

void ConsoleHost::MessageBox(std::string_view text, std::string_view title, Icon) {
  std::fflush(stdout);
  std::cerr << TitleOf(title) << ": " << PlainNewlines(text) << std::endl;
}

bool ConsoleHost::AskYesNo(std::string_view text, std::string_view title, Icon) {
  std::fflush(stdout);
  if (answer) {
    std::cerr << TitleOf(title) << ": " << PlainNewlines(text) << " " << (*answer ? "Yes" : "No")
              << std::endl;
    return *answer;
  }
  // Without a standing answer and with no terminal on standard input, nothing can be asked, so the
  // answer is No.
  if (!VD_ISATTY(VD_FILENO(stdin))) {
    std::cerr << TitleOf(title) << ": " << PlainNewlines(text) << " No (no terminal to ask)"
              << std::endl;
    return false;
  }
  std::cerr << TitleOf(title) << ": " << PlainNewlines(text) << " [Y/n] " << std::flush;
  std::string reply;
  if (!std::getline(std::cin, reply)) return false;
  // An empty reply (just Enter) counts as Yes, and end of input counts as No.
  return reply.empty() || reply == "y" || reply == "Y" || reply == "yes" || reply == "Yes";
}

const XliffFormat* ConsoleHost::Xliff() { return &xliff::Format(); }
const ReviewFormat* ConsoleHost::Review() { return &layout::Review(); }
const MemoryFormat* ConsoleHost::Memory() { return &tm::Format(); }

}  // namespace verbadraft
