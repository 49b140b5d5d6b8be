// The platform services the windows ask for: modal message boxes and the system's "open"
// action on a file or a web address. The program uses QtDesktop; tests put in their own, to
// answer the boxes and to catch the open requests.
#pragma once

#include <QString>
#include <QUrl>

#include "roundtrip/host.h"

class QWidget;

namespace verbadraft::shell {

struct BoxRequest {
  QString text;   // lines separated by "\r\n", as the runs give them
  QString title;  // never empty: a box given no title shows the program's title
  Icon icon = Icon::kNone;
  bool question = false;  // Yes and No (Yes the default) instead of OK
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows the box modally over owner (may be null); true when Yes was pressed.
  virtual bool Box(QWidget* owner, const BoxRequest& box) = 0;
  // Hands the file or address to the system without waiting; failures are not reported.
  virtual void Open(const QUrl& target) = 0;
};

class QtDesktop : public Desktop {
 public:
  bool Box(QWidget* owner, const BoxRequest& box) override;
  void Open(const QUrl& target) override;
};

inline constexpr const char* kProgramTitle = "Verbadraft";

// The request for a box with the runs' arguments: UTF-8 texts, an empty title for the
// program's own.
BoxRequest MakeBox(std::string_view text, std::string_view title, Icon icon, bool question);

}  // namespace verbadraft::shell
