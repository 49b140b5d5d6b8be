#include "shell/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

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

QString QtDesktop::SaveFileName(QWidget* owner, const QString& caption, const QString& suggested,
                                const QString& filters, QString* chosen_filter) {
  return QFileDialog::getSaveFileName(owner, caption, suggested, filters, chosen_filter);
}

bool QtDesktop::Box(QWidget* owner, const BoxRequest& box) {
  QString text = box.text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox message(box.icon == Icon::kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                      box.title, text, QMessageBox::NoButton, owner);
  if (!box.details.isEmpty()) message.setDetailedText(box.details);
  if (box.question && box.to_all) {
    message.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                               QMessageBox::NoToAll);
    message.setDefaultButton(QMessageBox::Yes);
  } else if (box.question) {
    message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    message.setDefaultButton(QMessageBox::Yes);
  } else {
    message.setStandardButtons(QMessageBox::Ok);
    message.setDefaultButton(QMessageBox::Ok);
  }
  const int pressed = message.exec();
  answer_ = pressed == QMessageBox::YesToAll  ? Answer::kYesToAll
            : pressed == QMessageBox::NoToAll ? Answer::kNoToAll
            : pressed == QMessageBox::Yes     ? Answer::kYes
                                              : Answer::kNo;
  return pressed == QMessageBox::Yes || pressed == QMessageBox::YesToAll;
}

Answer QtDesktop::Ask(QWidget* owner, const BoxRequest& box) {
  Box(owner, box);
  return answer_;
}

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// What xdg-open's exit status says, where it wrote nothing itself.
QString OpenerCause(int status) {
  switch (status) {
    case 2:
      return QStringLiteral("The file does not exist.");
    case 3:
      return QStringLiteral("The system has no program set up to open it.");
    case 4:
      return QStringLiteral("The program set up to open it failed.");
    default:
      return QStringLiteral("The system's opener xdg-open failed (exit status %1).").arg(status);
  }
}
#endif

bool LocalFileExists(const QUrl& target) {
#ifdef _WIN32
  return QFileInfo::exists(target.toLocalFile());
#else
  // The path as the bytes the system names the file by, also where they are not UTF-8.
  const QByteArray bytes =
      QByteArray::fromPercentEncoding(target.path(QUrl::FullyEncoded).toLatin1());
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(bytes.toStdString()), error);
#endif
}

}  // namespace

void QtDesktop::Open(const QUrl& target, OpenFailed failed) {
  if (target.isLocalFile() && !LocalFileExists(target)) {
    failed({QStringLiteral("The file does not exist."), {}, false, true});
    return;
  }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The desktop's opener, as a child whose end is watched: it ends at once with an error when
  // no program is set up for the file or address, which a detached start would never tell.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    failed({QStringLiteral("The system's opener xdg-open (package xdg-utils) is not installed."),
            {},
            true});
    return;
  }
  // No parent: a program that opens a viewer in the foreground keeps running after this
  // program ends, instead of being killed with it.
  auto* process = new QProcess;
  process->setProgram(opener);
  // The address form names a file by its bytes, also where they are not UTF-8; xdg-open
  // decodes it.
  process->setArguments({target.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, failed](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     failed({QStringLiteral("The system's opener could not be started."),
                             process->errorString(), true});
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [process, failed](int status, QProcess::ExitStatus how) {
                     // The cause by the opener's exit status, in a line; what it wrote (often
                     // the errors of each program it tried) is for the details.
                     if (how == QProcess::NormalExit && status != 0)
                       failed({OpenerCause(status),
                               QString::fromLocal8Bit(process->readAllStandardError()).trimmed()});
                     process->deleteLater();
                   });
  process->start();
#else
  if (!QDesktopServices::openUrl(target))
    failed({QStringLiteral("The system has no program set up to open it.")});
#endif
}

}  // namespace verbadraft::shell
