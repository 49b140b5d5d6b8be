#include "shell/status_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/designed_area.h"
#include "shell/twips.h"

namespace verbadraft::shell {

namespace {

QString ForDisplay(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

frmStatus::frmStatus(std::function<void()> bring_main_back, std::function<QString()> save_log_as)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      bring_main_back_(std::move(bring_main_back)),
      save_log_as_(std::move(save_log_as)) {
  setObjectName(QStringLiteral("frmStatus"));
  setAttribute(Qt::WA_DeleteOnClose);  // the close box ends the window; hide() keeps it
  setWindowTitle(QStringLiteral("Status window"));
  setFont(Tahoma(9.75));
  // The log takes what a larger window adds; the row below it keeps to the bottom and its
  // buttons to the right.
  auto* area = new DesignedArea(12045, 5085, this);
  area->SetHalf(120, 11895);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(area);
  using Across = DesignedArea::Across;
  using Down = DesignedArea::Down;

  texto = new QPlainTextEdit(area);
  texto->setObjectName(QStringLiteral("texto"));
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setFixedPitch(true);
  courier.setPointSizeF(9.75);
  if (!QFontInfo(courier).fixedPitch()) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(9.75);
    courier = fixed;
  }
  texto->setFont(courier);
  texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  texto->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  area->Put(texto, 0, 120, 120, 11775, 3975, Across::kGrow, Down::kWholeHeight);

  Command4 = new QPushButton(QStringLiteral("Close Window"), area);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command4->setDefault(true);
  area->Put(Command4, 0, 10200, 4320, 1695, 615, Across::kRight, Down::kBelowList);
  Command4->hide();
  progress = new QProgressBar(area);
  progress->setObjectName(QStringLiteral("progress"));
  progress->setRange(0, 1000);
  progress->setTextVisible(true);
  // Beside Save log..., which takes the place of Cancel's neighbours once the run is over.
  area->Put(progress, 0, 120, 4440, 6000, 375, Across::kGrow, Down::kBelowList);
  progress->hide();
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), area);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(false);
  area->Put(cmdCancel, 0, 10200, 4320, 1695, 615, Across::kRight, Down::kBelowList);
  cmdCancel->hide();
  cmdSaveLog = new QPushButton(QStringLiteral("Save log..."), area);
  cmdSaveLog->setObjectName(QStringLiteral("cmdSaveLog"));
  cmdSaveLog->setAutoDefault(false);
  area->Put(cmdSaveLog, 0, 6240, 4320, 1815, 615, Across::kRight, Down::kBelowList);
  cmdSaveLog->hide();
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    cancel_requested_ = true;
    cmdCancel->setEnabled(false);
  });
  connect(cmdSaveLog, &QPushButton::clicked, this, [this] {
    const QString file = save_log_as_ ? save_log_as_() : QString();
    QString cause;
    if (!file.isEmpty() && !SaveLog(file, &cause))
      AppendLog("The log could not be saved in " + file + ": " + cause + "\r\n");
  });
  cmdQuote = new QPushButton(QStringLiteral("Quote Analysis…"), area);
  cmdQuote->setObjectName(QStringLiteral("cmdQuote"));
  area->Put(cmdQuote, 0, 8280, 4320, 1815, 615, Across::kRight, Down::kBelowList);
  cmdQuote->hide();
  connect(cmdQuote, &QPushButton::clicked, this, [this] {
    if (quote_ == nullptr) return;
    quote_->show();
    quote_->raise();
    quote_->activateWindow();
  });
  texto->installEventFilter(this);
  connect(Command4, &QPushButton::clicked, this, [this] {
    hide();
    bring_main_back_();
  });
}

void frmStatus::StartLog(const QString& heading) {
  texto->setPlainText(ForDisplay(heading));
  // The analysis of an earlier count no longer goes with this log.
  cmdQuote->hide();
  delete quote_;
}

void frmStatus::ShowQuote(const CountReport& report, std::function<QString()> ask_path,
                          std::function<void(const std::string&)> tell) {
  delete quote_;
  quote_ = new frmQuote(this, std::move(ask_path), std::move(tell));
  quote_->SetReport(report);
  quote_->move(frameGeometry().topLeft() + QPoint(Px(360), Px(360)));
  cmdQuote->show();
  quote_->show();
  quote_->raise();
  quote_->activateWindow();
}

void frmStatus::AppendLog(const QString& piece) {
  // Appending at the end keeps whatever the user typed meanwhile, as the log is the text of
  // the box. The view follows the end so that the newest line shows, unless the user scrolled
  // back to read an earlier line while the run works.
  QScrollBar* bar = texto->verticalScrollBar();
  const bool following = bar->value() == bar->maximum();
  QTextCursor end(texto->document());
  end.movePosition(QTextCursor::End);
  end.insertText(ForDisplay(piece));
  if (following) bar->setValue(bar->maximum());
}

void frmStatus::RunStarts() {
  cancel_requested_ = false;
  progress->setValue(0);
  progress->setFormat(QString());
  progress->show();
  cmdSaveLog->hide();
  cmdCancel->setEnabled(true);
  cmdCancel->show();
}

void frmStatus::RunEnds() {
  cmdCancel->hide();
  // A run that ended on its summary keeps it in view beside Save log...
  progress->setVisible(summary_shown_);
  summary_shown_ = false;
  cmdSaveLog->show();
}

void frmStatus::ShowSummary(const QString& summary) {
  progress->setValue(progress->maximum());
  progress->setFormat(summary);
  progress->show();
  summary_shown_ = true;
}

void frmStatus::SetProgress(int file, int files, double share) {
  if (files <= 0) return;
  share = std::clamp(share, 0.0, 1.0);
  progress->setValue(static_cast<int>(1000.0 * ((file - 1) + share) / files));
  progress->setFormat(QStringLiteral("File %1 of %2: %3%")
                          .arg(file)
                          .arg(files)
                          .arg(static_cast<int>(share * 100.0)));
}

bool frmStatus::SaveLog(const QString& file, QString* cause) const {
  QSaveFile out(file);
  if (out.open(QIODevice::WriteOnly) && out.write(log().toUtf8()) >= 0 && out.commit()) return true;
  if (cause != nullptr) *cause = out.errorString();
  return false;
}

QString frmStatus::log() const {
  QString text = texto->toPlainText();
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

void frmStatus::ShowWindow() {
  if (!placed_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    placed_ = true;
  }
  show();
  raise();
}

bool frmStatus::eventFilter(QObject* watched, QEvent* event) {
  // "Close Window" is the window's default button: while it shows, Enter presses it, also with
  // the cursor in the log (where Enter would otherwise start a new line).
  if (watched == texto && event->type() == QEvent::KeyPress && !Command4->isHidden()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Command4->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmStatus::closeEvent(QCloseEvent* event) {
  // The close box ends this window and its log; the next run gets a fresh, empty one.
  event->accept();
  bring_main_back_();
}

void frmStatus::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
  // Only when another window of the program took the focus, and no box is waiting for an
  // answer: focus leaving for another application must not pull the main window up.
  // The quote analysis, this window's own, takes the focus without pulling the main window up.
  QWidget* now = QApplication::activeWindow();
  if (now != nullptr && now != this && now->parentWidget() != this &&
      QApplication::activeModalWidget() == nullptr)
    bring_main_back_();
}

}  // namespace verbadraft::shell
