// verbadraft: the desktop program. It takes no arguments.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "shell/desktop.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("verbadraft"));
  QApplication::setDesktopFileName(QStringLiteral("verbadraft"));

  verbadraft::shell::QtDesktop desktop;
  verbadraft::shell::Main main(verbadraft::shell::ShellPaths::ForThisProgram(), desktop);
  main.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    main.move(screen->availableGeometry().center() - main.frameGeometry().center() + main.pos());
  main.show();
  return QApplication::exec();
}
