// A host that records everything a run does to its user, and answers its questions from a
// script, so that tests can read the StatusLog and the boxes as the user would have seen them.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "roundtrip/host.h"

namespace verbadraft::testing {

struct Box {
  std::string text, title;
  Icon icon;
  bool question;
};

class RecordingHost : public Host {
 public:
  std::string log;
  std::vector<std::string> events;  // "hide close", "show status", "repaint"...
  std::vector<Box> boxes;
  std::deque<bool> answers;  // for AskYesNo, in order; Yes when none is left
  // The defaults of the desktop program and the command line.
  std::map<Flag, bool> flags{
      {Flag::kMText, true}, {Flag::kDText, true}, {Flag::kAnnotations, true}};
  std::string font;
  std::string style_font;
  std::map<Flag, int> reads;

 private:
  int calls_ = 0;

 public:
  void HideCloseButton() override { events.push_back("hide close"); }
  void ShowCloseButton() override { events.push_back("show close"); }
  void StartLog(std::string_view heading) override {
    log = heading;
    events.push_back("start");
  }
  void AppendLog(std::string_view piece) override { log += piece; }
  // Notes go into the log as the window shows them, and are kept apart as well.
  void AppendNote(std::string_view piece) override {
    log += piece;
    notes += piece;
  }
  std::string notes;
  // Progress calls as "file/files", each file once; the run is stopped (Cancel) at the
  // cancel_call-th call for file cancel_at (the first comes as the file starts).
  std::vector<std::string> progress;
  int cancel_at = 0, cancel_call = 1;
  bool Progress(int file, int files, double) override {
    const std::string step = std::to_string(file) + "/" + std::to_string(files);
    if (progress.empty() || progress.back() != step) {
      progress.push_back(step);
      calls_ = 0;
    }
    return !(file == cancel_at && ++calls_ >= cancel_call);
  }
  void ShowStatus() override { events.push_back("show status"); }
  void RepaintStatus() override { events.push_back("repaint"); }
  void HideStatus() override { events.push_back("hide status"); }
  void MessageBox(std::string_view text, std::string_view title, Icon icon) override {
    boxes.push_back({std::string(text), std::string(title), icon, false});
  }
  bool AskYesNo(std::string_view text, std::string_view title, Icon icon) override {
    boxes.push_back({std::string(text), std::string(title), icon, true});
    if (standing) return *standing;
    if (answers.empty()) return true;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  // The answer to every question, given without waiting (as the command line's --yes).
  std::optional<bool> standing;
  std::optional<bool> StandingAnswer() const override { return standing; }
  // Answers to the overwrite question, in order; when none is left it goes to AskYesNo.
  std::deque<Answer> overwrite_answers;
  Answer AskOverwrite(std::string_view text, std::string_view title, Icon icon,
                      bool several) override {
    if (overwrite_answers.empty()) return Host::AskOverwrite(text, title, icon, several);
    boxes.push_back(
        {std::string(text) + (several ? " [to all]" : ""), std::string(title), icon, true});
    const Answer a = overwrite_answers.front();
    overwrite_answers.pop_front();
    return a;
  }
  bool Option(Flag flag) override {
    ++reads[flag];
    return flags[flag];
  }
  std::string FontName() override { return font; }
  std::string StyleFontName() override { return style_font; }
  void RefreshRightList() override { events.push_back("refresh"); }
};

}  // namespace verbadraft::testing
