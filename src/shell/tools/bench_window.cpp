// verbadraft-bench-window: times the runs as the window does them, for bench/window. It starts
// the main window on a folder, counts the words of every drawing of it, extracts them (the
// overwrite question answered Yes), rebuilds every trans1 file, and prints the seconds of each run.
// Then it rebuilds them once more and presses Cancel halfway through the second file, and prints
// the progress bar's text at that moment and the files of the folder afterwards.
//
//   verbadraft-bench-window FOLDER
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "shell/main_window.h"
#include "shell/status_window.h"

namespace {

class YesDesktop : public verbadraft::shell::Desktop {
 public:
  bool Box(QWidget*, const verbadraft::shell::BoxRequest& box) override {
    if (!box.question) std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
    return true;
  }
  void Open(const QUrl&, OpenFailed) override {}
};

double Seconds(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: verbadraft-bench-window FOLDER\n");
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir program(QDir::tempPath() + QStringLiteral("/verbadraft-bench-window"));
  program.removeRecursively();
  program.mkpath(QStringLiteral("."));
  YesDesktop desktop;
  verbadraft::shell::Main main({program.path(), program.path(), program.path()}, desktop);
  main.Dir1->setFolder(folder);
  main.Dir2->setFolder(folder);
  main.show();
  main.File1->selectAll();
  const double count = Seconds([&] { main.CountWords(); });
  const double extraction = Seconds([&] { main.ExtractText(); });
  std::system("sync");  // as bench/window does between the command line's runs
  main.RefreshRight();
  main.File2->selectAll();
  const double rebuild = Seconds([&] { main.ReconstructDxf(); });
  std::printf("word count %.3f\nextraction %.3f\nre-construction %.3f\n", count, extraction,
              rebuild);

  // The run repaints its window as it goes, so a timer fires during it, as a user's click would.
  QString pressed_at;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QProgressBar* bar = main.status() != nullptr ? main.status()->progress : nullptr;
    if (!pressed_at.isEmpty() || bar == nullptr || !bar->isVisible()) return;
    // "File 2 of 4: 53%"
    const QString text = bar->text();
    if (text.startsWith(QStringLiteral("File 2 of")) &&
        text.section(QStringLiteral(": "), 1).chopped(1).toInt() >= 50) {
      pressed_at = text;
      main.status()->cmdCancel->click();
    }
  });
  watch.start(20);
  std::map<QString, QDateTime> before;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
    before[file.fileName()] = file.lastModified();
  main.RefreshRight();
  main.File2->selectAll();
  main.ReconstructDxf();
  watch.stop();
  std::printf("cancel pressed at \"%s\"\n", qPrintable(pressed_at));
  // Each file of the folder afterwards: rewritten by this run, as it was, or new.
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
    const auto was = before.find(file.fileName());
    std::printf("file %s %s\n", qPrintable(file.fileName()),
                was == before.end()                  ? "new"
                : was->second == file.lastModified() ? "unchanged"
                                                     : "rewritten");
  }
  program.removeRecursively();
  return 0;
}
