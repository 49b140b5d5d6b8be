// The main window's commands that start a run on a pane's selection (extract, re-construct,
// count, the hand-off to Word) and open the preview; a run holds the window's input until it ends.
#include <QApplication>
#include <QDir>
#include <algorithm>
#include <exception>
#include <thread>

#include "codec/error.h"
#include "roundtrip/runs.h"
#include "roundtrip/streams.h"
#include "shell/count_run.h"
#include "shell/main_window.h"
#include "shell/preview_window.h"
#include "shell/qt_host.h"
#include "shell/quote_window.h"
#include "shell/word_handoff.h"

namespace verbadraft::shell {

template <typename Run>
void Main::Start(Run run) {
  if (running_) return;
  running_ = true;
  // The files of a selection are worked on one per core, as on the command line.
  host_->SetJobs(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  gate_.Close(
      [this]() -> QPlainTextEdit* { return frmStatus_ != nullptr ? frmStatus_->texto : nullptr; });
  try {
    run();
  } catch (const std::exception& e) {
    // The runs end their failures themselves; anything that still escapes is told, never lost.
    host_->HideStatus();
    host_->MessageBox(std::string("The command stopped on an unexpected error:\r\n") + e.what(), "",
                      Icon::kNone);
  } catch (...) {
    host_->HideStatus();
    host_->MessageBox("The command stopped on an unexpected error.", "", Icon::kNone);
  }
  gate_.Open();
  running_ = false;
}

void Main::ExtractText() {
  Start([this] { verbadraft::ExtractText(*host_, LeftSelection()); });
}

void Main::ReconstructDxf() {
  Start([this] { verbadraft::ReconstructDxf(*host_, RightSelection()); });
}

void Main::CountWords() {
  CountReport report;
  Start([&] { CountWordsRun(*host_, LeftSelection(), &report, frmSetup_->spnWeight->value()); });
  // Once the run is over and its input dropped: the analysis opens beside its log.
  if (report.drawings.empty() || frmStatus_ == nullptr || !frmStatus_->isVisible()) return;
  const QString folder = Dir1->folder();
  frmStatus_->ShowQuote(
      report,
      [this, folder] {
        QString filter;
        const QString path = desktop_.SaveFileName(
            frmStatus_ != nullptr ? static_cast<QWidget*>(frmStatus_->quote()) : this,
            QStringLiteral("Save report"), QDir(folder).filePath(QStringLiteral("quote.html")),
            QuoteFileFilters(), &filter);
        return path.isEmpty() ? path : WithReportEnding(path, filter);
      },
      [this](const std::string& text) {
        QWidget* owner = frmStatus_ != nullptr ? static_cast<QWidget*>(frmStatus_->quote()) : this;
        desktop_.Box(owner, MakeBox(text, "", Icon::kNone, false));
      });
}

void Main::OpenWithWord() {
  Start([this] {
    HandOffToWord(*host_, RightSelection(), [this](const QUrl& copy) {
      OpenOrTell(copy, QStringLiteral("The .doc copy of this file"));
    });
  });
}

void Main::Preview(const FileSelection& selection) {
  if (selection.names.empty()) {
    desktop_.Box(this, MakeBox("Select a drawing or a translation file to preview.", "",
                               Icon::kNone, false));
    return;
  }
  const std::string path = (PathOf(selection.folder) / PathOf(selection.names.front())).string();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    auto* window = new PreviewWindow(PreviewFilesFor(path), this);
    QApplication::restoreOverrideCursor();
    window->show();
    window->Fit();
  } catch (const Error& e) {
    QApplication::restoreOverrideCursor();
    desktop_.Box(this, MakeBox("This file cannot be previewed:\r\n" + e.Describe(), "",
                               Icon::kExclamation, false));
  }
}

}  // namespace verbadraft::shell
