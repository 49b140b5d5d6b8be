// The host of the runs in the desktop program: the StatusLog goes to frmStatus, the boxes to
// the desktop's message boxes, and the options are read from their check boxes at the moment
// a run asks.
#pragma once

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
  void HideStatus() override;
  void MessageBox(std::string_view text, std::string_view title, Icon icon) override;
  bool AskYesNo(std::string_view text, std::string_view title, Icon icon) override;
  bool Option(Flag flag) override;
  std::string FontName() override;
  std::string StyleFontName() override;
  const XliffFormat* Xliff() override;
  const ReviewFormat* Review() override;
  int FitMinimum() override;
  void RefreshRightList() override;

 private:
  void TakeEvents();

  Main& main_;
};

}  // namespace verbadraft::shell
