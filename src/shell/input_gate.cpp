#include "shell/input_gate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWindow>

namespace verbadraft::shell {

namespace {

bool IsMouse(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

bool IsUserInput(QEvent::Type type) {
  if (IsMouse(type)) return true;
  switch (type) {
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The keys that only move through the log; typing would change the text a run appends to.
bool IsScrollKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

bool Within(const QObject* object, const QObject* ancestor) {
  for (; object != nullptr; object = object->parent())
    if (object == ancestor) return true;
  return false;
}

}  // namespace

void InputGate::Close(std::function<QPlainTextEdit*()> log) {
  log_ = std::move(log);
  if (closed_) return;
  closed_ = true;
  qApp->installEventFilter(this);
}

void InputGate::Open() {
  if (!closed_) return;
  // Input that reached the program during the run's last steps is taken and dropped now.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(this);
  closed_ = false;
  log_ = nullptr;
}

bool InputGate::eventFilter(QObject* receiver, QEvent* event) {
  if (!IsUserInput(event->type()) || Lets(receiver, event)) return false;
  event->accept();
  return true;
}

bool InputGate::Lets(QObject* receiver, QEvent* event) const {
  // A box the run shows is answered as usual; the window system keeps every other window
  // from input while it is up.
  if (QWidget* box = QApplication::activeModalWidget()) {
    if (receiver == box->windowHandle()) return true;
    if (const auto* widget = qobject_cast<const QWidget*>(receiver);
        widget && widget->window() == box)
      return true;
  }
  QPlainTextEdit* log = log_ ? log_() : nullptr;
  if (log == nullptr) return false;
  QWidget* window = log->window();
  // The status window's own surface passes pointer and scroll-key input on to its widgets,
  // which sort it below.
  if (receiver == window->windowHandle())
    return IsMouse(event->type()) || event->type() == QEvent::Wheel || IsScrollKey(event);
  // Cancel stops the run; it shows only while one works.
  if (auto* cancel = window->findChild<QWidget*>(QStringLiteral("cmdCancel"));
      cancel != nullptr && cancel->isVisible() && Within(receiver, cancel))
    return IsMouse(event->type());
  if (!Within(receiver, log)) return false;
  if (event->type() == QEvent::Wheel || IsScrollKey(event)) return true;
  // The scroll bar may be dragged; a click into the text would start a selection or a drag.
  return IsMouse(event->type()) && Within(receiver, log->verticalScrollBar());
}

}  // namespace verbadraft::shell
