// The command line's host: the StatusLog on standard output, message boxes on standard error,
// the overwrite questions answered by --yes/--no or at the terminal.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "roundtrip/host.h"

namespace verbadraft {

class ConsoleHost : public Host {
 public:
  std::map<Flag, bool> flags;
  std::string font;
  std::optional<bool> answer;  // --yes / --no

  void HideCloseButton() override {}
  void ShowCloseButton() override {}
  void StartLog(std::string_view heading) override { Print(heading); }
  void AppendLog(std::string_view piece) override { Print(piece); }
  void ShowStatus() override {}
  void RepaintStatus() override;
  void HideStatus() override {}
  void MessageBox(std::string_view text, std::string_view title, Icon icon) override;
  bool AskYesNo(std::string_view text, std::string_view title, Icon icon) override;
  bool Option(Flag flag) override { return flags[flag]; }
  std::string FontName() override { return font; }
  void RefreshRightList() override {}

 private:
  static void Print(std::string_view piece);
};

}  // namespace verbadraft
