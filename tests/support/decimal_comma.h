// A German locale for the process, as the window's toolkit takes the user's locale at start:
// the C library then reads and writes numbers with a decimal comma. The locale is compiled with
// localedef into a temporary folder when the system has none installed (Debian's `locales`
// package holds its sources), so the tests need no root.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"

namespace verbadraft::testing {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* before = std::setlocale(LC_ALL, nullptr);
    before_ = before ? before : "C";
    if (!Take()) {
      const std::string command =
          "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8") + "' >/dev/null 2>&1";
      (void)std::system(command.c_str());
      setenv("LOCPATH", dir_.str().c_str(), 1);
      Take();
    }
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Whether the process now writes numbers with a decimal comma.
  bool taken() const { return taken_; }

 private:
  bool Take() {
    taken_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
             std::string(std::localeconv()->decimal_point) == ",";
    return taken_;
  }

  std::string before_;
  TempDir dir_;
  bool taken_ = false;
};

}  // namespace verbadraft::testing
