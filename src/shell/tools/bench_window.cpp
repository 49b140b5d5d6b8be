// verbadraft-bench-window: times the runs as the window does them, for bench/window. It starts
// the main window on a folder, extracts every drawing of it (the overwrite question answered
// Yes), rebuilds every trans1 file, and prints the seconds of each run.
//
//   verbadraft-bench-window FOLDER
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "shell/main_window.h"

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
  const double extraction = Seconds([&] { main.ExtractText(); });
  std::system("sync");  // as bench/window does between the command line's runs
  main.RefreshRight();
  main.File2->selectAll();
  const double rebuild = Seconds([&] { main.ReconstructDxf(); });
  std::printf("extraction %.3f\nre-construction %.3f\n", extraction, rebuild);
  program.removeRecursively();
  return 0;
}
