// frmStatus: the StatusLog of the runs in its own window beside the main window.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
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
  explicit frmStatus(std::function<void()> bring_main_back);

  QPlainTextEdit* texto;
  QPushButton* Command4;  // "Close Window"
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
  bool placed_ = false;
  QPointer<frmQuote> quote_;
};

}  // namespace verbadraft::shell
