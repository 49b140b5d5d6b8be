// The command line's host: the StatusLog's progress on standard output, its notes and the
// message boxes on standard error,
// the overwrite questions answered by --yes/--no or at the terminal.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "roundtrip/host.h"

namespace verbadraft {

// The paths given on the command line as selections, one a folder: each path's folder and name,
// consecutive paths of one folder sharing a selection, as a pane's would.
std::vector<FileSelection> SelectionsByFolder(const std::vector<std::string>& paths);

class ConsoleHost : public Host {
 public:
  std::map<Flag, bool> flags;
  std::string font;
  std::string style_font;
  std::optional<bool> answer;                    // --yes / --no
  std::string source_language, target_language;  // empty: from the drawing, none
  int fit_minimum = 70;                          // --fit-min
  std::vector<std::string> earlier_files;        // --reuse

  void HideCloseButton() override {}
  void ShowCloseButton() override {}
  void StartLog(std::string_view heading) override { Print(heading); }
  void AppendLog(std::string_view piece) override { Print(piece); }
  // Warnings, notes and failures go to standard error, apart from the progress.
  void AppendNote(std::string_view piece) override;
  void ShowStatus() override {}
  void RepaintStatus() override;
  void HideStatus() override {}
  void MessageBox(std::string_view text, std::string_view title, Icon icon) override;
  bool AskYesNo(std::string_view text, std::string_view title, Icon icon) override;
  std::optional<bool> StandingAnswer() const override { return answer; }
  bool Option(Flag flag) override { return flags[flag]; }
  std::string FontName() override { return font; }
  std::string StyleFontName() override { return style_font; }
  void RefreshRightList() override {}
  const XliffFormat* Xliff() override;
  const ReviewFormat* Review() override;
  int FitMinimum() override { return fit_minimum; }
  std::string SourceLanguage() override { return source_language; }
  std::string TargetLanguage() override { return target_language; }
  const MemoryFormat* Memory() override;
  std::vector<std::string> EarlierFiles() override { return earlier_files; }

  // Takes --mtext/--no-mtext, --dtext/--no-dtext, --other/--no-other or
  // --annotations/--no-annotations; false for anything else.
  bool TakeObjectOption(const std::string& arg) {
    for (auto [name, flag] :
         {std::pair{"mtext", Flag::kMText}, std::pair{"dtext", Flag::kDText},
          std::pair{"other", Flag::kOthers}, std::pair{"annotations", Flag::kAnnotations}}) {
      if (arg == std::string("--") + name || arg == std::string("--no-") + name) {
        flags[flag] = arg[2] != 'n';
        return true;
      }
    }
    return false;
  }

 private:
  static void Print(std::string_view piece);
};

}  // namespace verbadraft
