// Where the main window opens: the size and place it was left at, kept within the screen it
// opens on, so that a window closed on a larger or a detached screen still opens whole.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

#include "shell/settings.h"

class QWidget;

namespace verbadraft::shell {

struct WindowPlace {
  QSize size;
  std::optional<QPoint> position;  // none: the window system places it
};

// saved: the size last.txt keeps (empty: none) and the place of its top left corner; designed:
// the window's designed size, which is also its smallest; screens: the free area of each screen
// (without task bars), the main screen first. The window opens on the screen that holds the
// middle of its saved place, else on the main screen where the window system puts it; it is
// made no larger than that screen and moved as little as it takes to lie on it whole.
WindowPlace RestoredPlace(QSize saved, std::optional<QPoint> position, QSize designed,
                          const QList<QRect>& screens);

// Gives the window, before it is first shown, the size and place the settings kept, by
// RestoredPlace on the screens it can open on; without a place kept, it is centred on the main
// screen.
void RestoreWindow(QWidget& window, const Settings& settings);

// Shows the window as the settings kept it: maximized when it was left so, else at the size and
// place RestoreWindow gave it.
void ShowRestored(QWidget& window, const Settings& settings);

// Notes the window's size and place in the settings: a maximized window's as it was before it
// was maximized, and that it was; a window never shown keeps the place that was read.
void NoteWindow(const QWidget& window, Settings& settings);

}  // namespace verbadraft::shell
