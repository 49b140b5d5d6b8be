// The controls of a file pane: the drive box, the folder tree and the file list. Each knows
// only its own contents; the main window joins them by the pane rules.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <vector>

namespace verbadraft::shell {

// Windows drive letters; elsewhere the mounted volumes a user keeps drawings on: the root, the
// removable media and the volume of the program's current folder.
QStringList ListDrives();
// The drive that holds the folder, as the drive box names it.
QString DriveOf(const QString& folder);
// A drive can be read when its root folder can be listed.
bool DriveReady(const QString& drive);

class DriveBox : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveBox(QWidget* parent = nullptr);
  QString drive() const { return currentText(); }
  // Shows the drive (added to the box when it is not listed) and reports the change as the
  // user's choice would be.
  void setDrive(const QString& drive);

 signals:
  void driveChanged(const QString& drive);
};

// The folder tree: the folders from the root down to the current one, then the current
// folder's subfolders; opening an entry (double click, Enter) makes it the current folder.
class DirTree : public QListWidget {
  Q_OBJECT
 public:
  explicit DirTree(QWidget* parent = nullptr);
  const QString& folder() const { return folder_; }
  // False, with nothing changed, when the folder cannot be read.
  bool setFolder(const QString& folder);
  // Re-reads the subfolders; a current folder that has gone meanwhile gives way to the
  // nearest one above it that is still there.
  void refresh();

 signals:
  void folderChanged(const QString& folder);

 private:
  void Fill();
  QString folder_;
};

// The file list: the ordinary files of one folder that match the pattern, sorted by name,
// with extended selection (Ctrl and Shift).
class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);
  const QString& folder() const { return folder_; }
  const QString& pattern() const { return pattern_; }
  void setFolder(const QString& folder);
  void setPattern(const QString& pattern);
  // Re-reads the folder. Entries still there keep their selection, so that a refresh after a
  // run does not lose the user's choice.
  void refresh();
  QStringList names() const;
  // The selected entries from the top of the list to the bottom, whatever order they were
  // clicked in, named as the system gives them (the list shows names that are not UTF-8 with
  // a replacement character).
  std::vector<std::string> selectedNames() const;

 private:
  QString folder_;
  QString pattern_;
};

}  // namespace verbadraft::shell
