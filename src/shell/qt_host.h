// The host of the runs in the desktop program: the StatusLog goes to frmStatus, the boxes to
// the desktop's message boxes, and the options are read from their check boxes at the moment
// a run asks.
#pragma once

#include <QElapsedTimer>

#include "roundtrip/host.h"

namespace verbadraft::shell {

class Main;

class QtHost : public Host {
 public:
  explicit QtHost(Main& main) : main_(main) {}

  void HideCloseButton() override;
  void ShowCloseButton() override;
  void StartLog(std::string_view heading) override;
  void AppendLog(std::string_view piece) override;
  void ShowStatus() override;
  void RepaintStatus() override;
  void ProgressDot() override;
  void HideStatus() override;
  void MessageBox(std::string_view text, std::string_view title, Icon icon) override;
  bool AskYesNo(std::string_view text, std::string_view title, Icon icon) override;
  Answer AskOverwrite(std::string_view text, std::string_view title, Icon icon,
                      bool several) override;
  bool Option(Flag flag) override;
  std::string FontName() override;
  std::string StyleFontName() override;
  const XliffFormat* Xliff() override;
  const ReviewFormat* Review() override;
  // A re-extraction carries the translations of the XLIFF file it replaces over, and a rebuild
  // writes its translation memory.
  const MemoryFormat* Memory() override;
  // The Options' list "Earlier translations".
  std::vector<std::string> EarlierFiles() override;
  int FitMinimum() override;
  void RefreshRightList() override;
  bool Progress(int file, int files, double share) override;
  void RunSummary(std::string_view summary) override;
  // The Options' XLIFF languages; an empty source means "from the drawing".
  std::string SourceLanguage() override;
  std::string TargetLanguage() override;

 private:
  void TakeEvents();
  // The window is drawn at most this often while a run works (milliseconds between repaints):
  // a repaint per line would make the run many times slower than the command line's.
  static constexpr int kRepaintInterval = 50;
  QElapsedTimer last_repaint_;

  Main& main_;
};

}  // namespace verbadraft::shell
