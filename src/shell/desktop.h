// The platform services the windows ask for: modal message boxes and the system's "open"
// action on a file or a web address. The program uses QtDesktop; tests put in their own, to
// answer the boxes and to catch the open requests.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "roundtrip/host.h"

class QWidget;

namespace verbadraft::shell {

struct BoxRequest {
  QString text;   // lines separated by "\r\n", as the runs give them
  QString title;  // never empty: a box given no title shows the program's title
  Icon icon = Icon::kNone;
  bool question = false;  // Yes and No (Yes the default) instead of OK
  bool to_all = false;    // a question that also offers Yes to All and No to All
  QString details = {};   // shown under "Show Details..." when not empty
};

// Why the system could not open a target: the cause in a sentence, and what the system's opener
// wrote, for the box's details.
struct OpenFailure {
  QString cause;
  QString details = {};
  bool no_opener = false;  // the system's opener itself is missing
  bool missing = false;    // the file is not there
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows the box modally over owner (may be null); true when Yes was pressed.
  virtual bool Box(QWidget* owner, const BoxRequest& box) = 0;
  // A question that may be answered for all the files of a run (box.to_all set).
  virtual Answer Ask(QWidget* owner, const BoxRequest& box) {
    return Box(owner, box) ? Answer::kYes : Answer::kNo;
  }
  using OpenFailed = std::function<void(const OpenFailure& failure)>;
  // Hands the file or address to the system without waiting for what opens it. When the
  // system cannot open it, failed gets the cause: at once, or once the system's opener has
  // ended, after this call returned.
  virtual void Open(const QUrl& target, OpenFailed failed) = 0;
  // Asks modally for the name of a file to write, starting at suggested; filters as Qt's file
  // dialogs take them, and chosen_filter receives the one the user picked. Empty when the user
  // cancels (or no dialog can be shown).
  virtual QString SaveFileName(QWidget* /*owner*/, const QString& /*caption*/,
                               const QString& /*suggested*/, const QString& /*filters*/,
                               QString* /*chosen_filter*/) {
    return {};
  }
};

class QtDesktop : public Desktop {
 public:
  bool Box(QWidget* owner, const BoxRequest& box) override;
  Answer Ask(QWidget* owner, const BoxRequest& box) override;
  void Open(const QUrl& target, OpenFailed failed) override;
  QString SaveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                       const QString& filters, QString* chosen_filter) override;

 private:
  Answer answer_ = Answer::kNo;  // of the last box
};

inline constexpr const char* kProgramTitle = "Verbadraft";

// The request for a box with the runs' arguments: UTF-8 texts, an empty title for the
// program's own.
BoxRequest MakeBox(std::string_view text, std::string_view title, Icon icon, bool question);

}  // namespace verbadraft::shell
