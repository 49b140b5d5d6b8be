// verbadraft: the desktop program. It takes no arguments.
#include <QApplication>
#include <clocale>

#include "shell/desktop.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // QApplication took the user's locale into the C library, where a German one reads and writes
  // "0,7". The core reads and writes every number of a drawing without it; numbers shown to the
  // user follow QLocale, which this does not touch.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("verbadraft"));
  QApplication::setDesktopFileName(QStringLiteral("verbadraft"));

  verbadraft::shell::QtDesktop desktop;
  // The window opens at the size and place it was left at (centred at first), maximized when
  // it was left so.
  verbadraft::shell::Main main(verbadraft::shell::ShellPaths::ForThisProgram(), desktop);
  main.ShowAsLeft();
  return QApplication::exec();
}
