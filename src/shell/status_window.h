// frmStatus: the StatusLog of the runs in its own window beside the main window.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "count/count.h"
#include "shell/quote_window.h"

namespace verbadraft::shell {

class frmStatus : public QWidget {
  Q_OBJECT
 public:
  // bring_main_back makes sure the main window is enabled and brings it to the front.
  // save_log_as asks the user for the file the log goes to (empty when none was chosen).
  explicit frmStatus(std::function<void()> bring_main_back,
                     std::function<QString()> save_log_as = {});

  QPlainTextEdit* texto;
  QPushButton* Command4;    // "Close Window"
  QProgressBar* progress;   // file i of n and the share of it done, then the run's summary
  QPushButton* cmdCancel;   // "Cancel", while a run works
  QPushButton* cmdSaveLog;  // "Save log...", once the run is over

  // A run starts: the progress bar and Cancel show, and no stop is asked for yet.
  void RunStarts();
  // The run is over: Close Window and Save log... take their places.
  void RunEnds();
  // Sets the bar to file `file` of `files` with `share` of it done.
  void SetProgress(int file, int files, double share);
  // The run is over: the bar is full and reads what became of its files, until the next run.
  void ShowSummary(const QString& summary);
  bool cancel_requested() const { return cancel_requested_; }
  // Asks where to save the log (save_as gives the chosen file, or an empty name) and writes it
  // there as UTF-8 with CR LF line ends; false with the cause when it could not be written.
  bool SaveLog(const QString& file, QString* cause) const;
  QPushButton* cmdQuote;  // "Quote Analysis…", after a Count Words run

  // The StatusLog as the runs write it: pieces carry their own "\r\n".
  void StartLog(const QString& heading);
  void AppendLog(const QString& piece);
  // The log as its lines were written, line ends as CR LF.
  QString log() const;
  // Visible, and to the front; centred on the screen the first time.
  void ShowWindow();

  // The quote analysis of the Count Words run that just ended: its window opens, and
  // "Quote Analysis…" opens it again until the next run starts. ask_path and tell as
  // frmQuote takes them.
  void ShowQuote(const CountReport& report, std::function<QString()> ask_path,
                 std::function<void(const std::string&)> tell);
  // The window of the last analysis, null when there is none.
  frmQuote* quote() const { return quote_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::function<void()> bring_main_back_;
  std::function<QString()> save_log_as_;
  bool placed_ = false;
  bool cancel_requested_ = false;
  bool summary_shown_ = false;  // the run that is ending told its summary
  QPointer<frmQuote> quote_;
};

}  // namespace verbadraft::shell
