// While a run works: what the user does to the program's windows is dropped, not kept for
// later. The runs hold the one user-interface thread; input the window system queued meanwhile
// would otherwise be delivered when the run returns, and a double click on "Extract Text !"
// would start a second extraction that asks to overwrite what the first one just wrote.
#pragma once

#include <QObject>
#include <functional>

class QPlainTextEdit;

namespace verbadraft::shell {

class InputGate : public QObject {
  Q_OBJECT
 public:
  // Closed: from now on input is dropped, except the answers to the run's own boxes and the
  // scrolling of the StatusLog that log() gives (null while there is none), which stays
  // readable during a long run.
  void Close(std::function<QPlainTextEdit*()> log);
  // Takes what the window system delivered up to now (and drops it), then lets input through
  // again.
  void Open();
  bool closed() const { return closed_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool Lets(QObject* receiver, QEvent* event) const;

  bool closed_ = false;
  std::function<QPlainTextEdit*()> log_;
};

}  // namespace verbadraft::shell
