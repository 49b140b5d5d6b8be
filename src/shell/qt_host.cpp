#include "shell/qt_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include "layout/review.h"
#include "shell/main_window.h"
#include "tm/earlier_files.h"
#include "xliff/xliff.h"

namespace verbadraft::shell {

namespace {

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool On(const QCheckBox* box) { return box->checkState() == Qt::Checked; }

}  // namespace

void QtHost::HideCloseButton() {
  main_.status()->Command4->hide();
  main_.status()->RunStarts();
  last_repaint_.invalidate();
}

void QtHost::ShowCloseButton() {
  main_.status()->RunEnds();
  main_.status()->Command4->show();
}

bool QtHost::Progress(int file, int files, double share) {
  frmStatus* status = main_.existingStatus();
  if (status == nullptr) return true;
  // The bar always holds the latest figures, for whatever draws it next (a box coming up);
  // only drawing it now waits for its interval.
  status->SetProgress(file, files, share);
  if (last_repaint_.isValid() && last_repaint_.elapsed() < kRepaintInterval)
    return !status->cancel_requested();
  RepaintStatus();
  last_repaint_.start();
  status = main_.existingStatus();  // the user may have closed it meanwhile
  return status == nullptr || !status->cancel_requested();
}
void QtHost::RunSummary(std::string_view summary) {
  frmStatus* status = main_.existingStatus();
  if (status == nullptr) return;
  status->ShowSummary(Text(summary));
  RepaintStatus();
}

void QtHost::StartLog(std::string_view heading) { main_.status()->StartLog(Text(heading)); }

void QtHost::AppendLog(std::string_view piece) {
  main_.status()->AppendLog(Text(piece));
  // A finished line is shown at once: a count of many small drawings, which logs no progress
  // dots, still shows each drawing's line as it is counted.
  if (piece.ends_with("\r\n")) RepaintStatus();
}

void QtHost::ProgressDot() {
  main_.status()->AppendLog(QStringLiteral("."));
  // A drawing of many texts logs thousands of dots: the window shows them at the pace of the
  // progress bar.
  if (last_repaint_.isValid() && last_repaint_.elapsed() < kRepaintInterval) return;
  RepaintStatus();
  last_repaint_.start();
}

void QtHost::ShowStatus() {
  QPointer<frmStatus> status = main_.status();
  status->ShowWindow();
  // A window just shown is drawn only once the window system has exposed it, which takes a
  // round trip to the display server; the run would hold the thread before that. (The user
  // may close it meanwhile.)
  const QDeadlineTimer deadline(500);
  while (status != nullptr && status->windowHandle() != nullptr &&
         !status->windowHandle()->isExposed() && !deadline.hasExpired()) {
    TakeEvents();
    QThread::msleep(5);
  }
  RepaintStatus();
}

void QtHost::RepaintStatus() {
  frmStatus* status = main_.existingStatus();
  if (status == nullptr || !status->isVisible()) return;
  status->repaint();
  TakeEvents();
}

void QtHost::TakeEvents() {
  // The window system's events are taken now: the window stays drawn and its log may be
  // scrolled, while the main window's input gate drops what the user does to the windows
  // until the run is over (instead of replaying it then).
  QCoreApplication::processEvents(main_.running() ? QEventLoop::AllEvents
                                                  : QEventLoop::ExcludeUserInputEvents);
}

void QtHost::HideStatus() {
  if (frmStatus* status = main_.existingStatus()) status->hide();
}

namespace {

QWidget* BoxOwner(Main& main) {
  frmStatus* status = main.existingStatus();
  return status != nullptr && status->isVisible() ? static_cast<QWidget*>(status) : &main;
}

}  // namespace

void QtHost::MessageBox(std::string_view text, std::string_view title, Icon icon) {
  main_.desktop_.Box(BoxOwner(main_), MakeBox(text, title, icon, false));
}

bool QtHost::AskYesNo(std::string_view text, std::string_view title, Icon icon) {
  return main_.desktop_.Box(BoxOwner(main_), MakeBox(text, title, icon, true));
}

Answer QtHost::AskOverwrite(std::string_view text, std::string_view title, Icon icon,
                            bool several) {
  BoxRequest box = MakeBox(text, title, icon, true);
  box.to_all = several;
  return main_.desktop_.Ask(BoxOwner(main_), box);
}

bool QtHost::Option(Flag flag) {
  const frmSetup* setup = main_.setup();
  switch (flag) {
    case Flag::kMText:
      return On(setup->chkMTEXT);
    case Flag::kDText:
      return On(setup->chkDTEXT);
    case Flag::kOthers:
      return On(setup->chkOtros);
    case Flag::kAnnotations:
      return On(setup->chkAnnotations);
    case Flag::kNumbers:
      // A grey box counts as on here, unlike the three object boxes.
      return setup->chkNumbers->checkState() != Qt::Unchecked;
    case Flag::kCoordinates:
      return On(main_.Check1);
    case Flag::kReplaceFont:
      return On(main_.chkFont) && !main_.txtFont->text().isEmpty();
    case Flag::kReplaceStyleFont:
      return On(main_.chkStyleFont) && !main_.txtStyleFont->text().isEmpty();
    case Flag::kEscapeAbove255:
      return On(main_.chkEscape);
    case Flag::kXliff:
      return setup->TranslationFile() == 1;
    case Flag::kFit:
      return setup->chkFit->isChecked();
    case Flag::kCopySource:
      return On(setup->chkCopySource);
  }
  return false;
}

const ReviewFormat* QtHost::Review() { return &layout::Review(); }
const MemoryFormat* QtHost::Memory() { return &tm::Format(); }
std::vector<std::string> QtHost::EarlierFiles() {
  std::vector<std::string> files;
  for (const QString& file : main_.setup()->EarlierFiles()) files.push_back(file.toStdString());
  return files;
}
int QtHost::FitMinimum() { return main_.setup()->spnFitMin->value(); }

// Re-Construct DXF takes XLIFF files as well as text pairs.
const XliffFormat* QtHost::Xliff() { return &xliff::Format(); }

std::string QtHost::FontName() { return main_.txtFont->text().toStdString(); }
std::string QtHost::StyleFontName() { return main_.txtStyleFont->text().toStdString(); }

std::string QtHost::SourceLanguage() { return main_.setup()->SourceLanguage().toStdString(); }
std::string QtHost::TargetLanguage() { return main_.setup()->TargetLanguage().toStdString(); }

void QtHost::RefreshRightList() { main_.RefreshRight(); }

}  // namespace verbadraft::shell
