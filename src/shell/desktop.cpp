#include "shell/desktop.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace verbadraft::shell {

BoxRequest MakeBox(std::string_view text, std::string_view title, Icon icon, bool question) {
  BoxRequest box;
  box.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  box.title = title.empty() ? QString(kProgramTitle)
                            : QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  box.icon = icon;
  box.question = question;
  return box;
}

bool QtDesktop::Box(QWidget* owner, const BoxRequest& box) {
  QString text = box.text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox message(box.icon == Icon::kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                      box.title, text, QMessageBox::NoButton, owner);
  if (box.question) {
    message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    message.setDefaultButton(QMessageBox::Yes);
  } else {
    message.setStandardButtons(QMessageBox::Ok);
    message.setDefaultButton(QMessageBox::Ok);
  }
  return message.exec() == QMessageBox::Yes;
}

void QtDesktop::Open(const QUrl& target) { QDesktopServices::openUrl(target); }

}  // namespace verbadraft::shell
