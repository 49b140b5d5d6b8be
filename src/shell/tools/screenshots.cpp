// verbadraft-screenshots: pictures of the windows for the README and the manual. It starts the
// main window on a folder of drawings, extracts one as a user would (the overwrite question
// answered Yes), counts the words of all three for the quote analysis, and saves each window
// as a PNG. Run it under a display (Xvfb).
//
//   verbadraft-screenshots SAMPLE.dxf OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "shell/main_window.h"
#include "shell/quote_window.h"

namespace {

using verbadraft::shell::BoxRequest;

// Answers every box as the user would in the pictured session, and notes it.
class ScriptedDesktop : public verbadraft::shell::Desktop {
 public:
  bool Box(QWidget*, const BoxRequest& box) override {
    std::fprintf(stderr, "box: %s | %s\n", qPrintable(box.title), qPrintable(box.text));
    return true;
  }
  void Open(const QUrl& target, OpenFailed) override {
    std::fprintf(stderr, "open: %s\n", qPrintable(target.toString()));
  }
};

bool Save(QWidget* window, const QString& path) {
  QApplication::processEvents();
  QTest::qWait(200);
  bool ok = window->grab().save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: verbadraft-screenshots SAMPLE.dxf OUTPUT_FOLDER\n");
    return 2;
  }
  const QString sample = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(output);

  // A fixed folder, so that the pictures show the same paths each time they are made.
  QDir base(QDir::tempPath() + QStringLiteral("/verbadraft-demo"));
  base.removeRecursively();
  base.mkpath(QStringLiteral("."));
  base.mkpath(QStringLiteral("program"));
  base.mkpath(QStringLiteral("Projects/Kyiv office"));
  base.mkpath(QStringLiteral("Projects/东京 showroom"));
  const QString plans = base.filePath(QStringLiteral("Projects/Kyiv office"));
  QFile::copy(sample, plans + QStringLiteral("/floor.dxf"));
  QFile::copy(sample, plans + QStringLiteral("/фасад-north.dxf"));
  QFile::copy(sample, plans + QStringLiteral("/平面図-2F.dxf"));

  ScriptedDesktop desktop;
  verbadraft::shell::ShellPaths paths{base.filePath(QStringLiteral("program")),
                                      base.filePath(QStringLiteral("config")), base.path()};
  verbadraft::shell::Main main(paths, desktop);
  main.Dir1->setFolder(plans);
  main.Dir2->setFolder(plans);
  main.move(40, 40);
  main.show();
  QTest::qWait(300);

  main.File1->item(0)->setSelected(true);
  main.File1->item(2)->setSelected(true);
  QTest::mouseClick(main.Command1, Qt::LeftButton);
  main.File2->item(0)->setSelected(true);
  main.chkFont->setChecked(true);
  main.txtFont->setText(QStringLiteral("SimSun"));

  bool ok = Save(&main, output + QStringLiteral("/main.png"));
  ok = Save(main.status(), output + QStringLiteral("/status.png")) && ok;
  for (int i = 0; i < main.File1->count(); ++i) main.File1->item(i)->setSelected(true);
  main.CountWords();
  if (main.status()->quote() != nullptr)
    ok = Save(main.status()->quote(), output + QStringLiteral("/quote.png")) && ok;
  main.status()->hide();
  main.ShowOptions();
  ok = Save(main.setup(), output + QStringLiteral("/options.png")) && ok;
  main.setup()->Cancel();
  main.ShowAbout();
  ok = Save(main.existingAbout(), output + QStringLiteral("/about.png")) && ok;
  base.removeRecursively();
  return ok ? 0 : 1;
}
