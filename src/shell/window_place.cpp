#include "shell/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace verbadraft::shell {

WindowPlace RestoredPlace(QSize saved, std::optional<QPoint> position, QSize designed,
                          const QList<QRect>& screens) {
  WindowPlace place{saved.isValid() && !saved.isEmpty() ? saved : designed, std::nullopt};
  const QRect* screen = screens.isEmpty() ? nullptr : &screens.front();
  bool on_a_screen = false;
  if (position) {
    const QPoint middle = QRect(*position, place.size).center();
    for (const QRect& s : screens) {
      if (s.contains(middle)) {
        screen = &s;
        on_a_screen = true;
        break;
      }
    }
  }
  if (screen == nullptr) return place;
  // Never smaller than designed: on a screen smaller than that, the window is as it always was.
  place.size = place.size.boundedTo(screen->size()).expandedTo(designed);
  if (on_a_screen) {
    const int x = std::clamp(position->x(), screen->left(),
                             std::max(screen->left(), screen->right() + 1 - place.size.width()));
    const int y = std::clamp(position->y(), screen->top(),
                             std::max(screen->top(), screen->bottom() + 1 - place.size.height()));
    place.position = QPoint(x, y);
  }
  return place;
}

void RestoreWindow(QWidget& window, const Settings& settings) {
  QList<QRect> screens;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    screens << primary->availableGeometry();
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
  const WindowPlace place = RestoredPlace(settings.window_size, settings.window_position,
                                          window.minimumSizeHint(), screens);
  window.resize(place.size);
  if (place.position)
    window.move(*place.position);
  else if (!screens.isEmpty())
    window.move(screens.front().left() + (screens.front().width() - place.size.width()) / 2,
                screens.front().top() + (screens.front().height() - place.size.height()) / 2);
}

void ShowRestored(QWidget& window, const Settings& settings) {
  if (settings.window_maximized)
    window.showMaximized();
  else
    window.show();
}

void NoteWindow(const QWidget& window, Settings& settings) {
  const bool whole_screen = window.isMaximized() || window.isFullScreen();
  if (!whole_screen) {
    settings.window_size = window.size();
    if (window.isVisible()) settings.window_position = window.pos();
    settings.window_maximized = false;
    return;
  }
  // The place it goes back to: its frame's corner, the frame as wide as it is now. A window
  // manager draws a maximized window's frame without its border, a pixel or two narrower than
  // when it goes back: a place that close to the one kept is the one kept.
  const QRect normal = window.normalGeometry();
  if (normal.isValid()) {
    const QPoint place = normal.topLeft() - (window.geometry().topLeft() - window.pos());
    if (!settings.window_position || settings.window_size != normal.size() ||
        (*settings.window_position - place).manhattanLength() > 4)
      settings.window_position = place;
  }
  settings.window_size = normal.size();
  settings.window_maximized = window.isMaximized();
}

}  // namespace verbadraft::shell
