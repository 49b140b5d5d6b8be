// verbadraft-bench-preview: times the preview window on one drawing, for bench/README.md. It
// opens the window, waits until the picture is drawn, then turns the wheel over it step by step,
// each step painted at once as the screen would show it, and prints the seconds of the reading
// and of each step; last the seconds until the picture is sharp again at the new zoom, rendered
// off the window's thread once the wheel rests.
//
// With SHOT, the window is also saved as SHOT-zoomed.png right after the steps and as
// SHOT-sharp.png once sharp again, for a look.
//
//   verbadraft-bench-preview DRAWING [STEPS [SHOT]]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>

#include "shell/picture_item.h"
#include "shell/preview_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: verbadraft-bench-preview DRAWING [STEPS [SHOT]]\n");
    return 2;
  }
  const int steps = argc >= 3 ? std::atoi(argv[2]) : 5;
  const QString shot = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
  QElapsedTimer timer;
  timer.start();
  verbadraft::PreviewWindow window(verbadraft::PreviewFilesFor(argv[1]));
  window.resize(1200, 700);
  window.show();
  if (!QTest::qWaitFor([&] { return window.is_ready(); }, 600000)) return 1;
  QWidget* viewport = window.view(0)->viewport();
  QTest::qWait(100);  // fitted to the window
  viewport->repaint();
  std::printf("drawn: %.2f s\n", timer.nsecsElapsed() / 1e9);
  const QPointF at(viewport->width() / 3.0, viewport->height() / 3.0);
  for (int i = 0; i < steps; ++i) {
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    timer.restart();
    QApplication::sendEvent(viewport, &wheel);
    viewport->repaint();
    std::printf("wheel step %d: %.3f s\n", i + 1, timer.nsecsElapsed() / 1e9);
  }
  if (!shot.isEmpty()) window.grab().save(shot + QStringLiteral("-zoomed.png"));
  // The window renders the part shown sharp again, off its thread, once the wheel rests.
  timer.restart();
  verbadraft::PictureItem* picture = window.picture(0);
  QTest::qWait(300);
  if (!QTest::qWaitFor([&] { return !picture->busy(); }, 600000)) return 1;
  viewport->repaint();
  std::printf("sharp again %.2f s after the last step (%d renderings)\n",
              timer.nsecsElapsed() / 1e9, picture->renders());
  if (!shot.isEmpty()) window.grab().save(shot + QStringLiteral("-sharp.png"));
  return 0;
}
