/*
 * Fills the three pane controls from the file system. DriveBox lists the drives from ListDrives
 * and re-emits a pick as driveChanged. DirTree keeps one current folder and shows it as a flat
 * list: its ancestors, then its subfolders, indented by a depth stored in each entry. FileList
 * shows the ordinary files of its folder that match its pattern and keeps each file's system name
 * beside the shown text, so that selectedNames hands the runs names they can open. Setting
 * FileList's folder or pattern re-reads the folder at once.
 */
#include "shell/panes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>

#include "roundtrip/names.h"
#include "shell/wildcard.h"

namespace verbadraft::shell {

QStringList ListDrives() {
  QStringList drives;
#ifdef _WIN32
  // Each drive root comes out in native form, such as "C:\".
  for (const QFileInfo& drive : QDir::drives()) drives << QDir::toNativeSeparators(drive.path());
#else
  drives << QStringLiteral("/");
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    QString root = volume.rootPath();
    // Only volumes under these media folders are added; the other mounts are left out.
    if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
        root.startsWith(QLatin1String("/run/media/")))
      drives << root;
  }
  // The current folder's volume is added even when it is mounted elsewhere, so the pane can always
  // show where the program started.
  QString current = DriveOf(QDir::currentPath());
  if (!drives.contains(current)) drives << current;
#endif
  // "/" can also be the current folder's volume, which would otherwise be listed twice.
  drives.removeDuplicates();
  return drives;
}

QString DriveOf(const QString& folder) {
#ifdef _WIN32
  // For "C:/Work/a.dxf" the first three characters give "C:/", and the native form "C:\" matches
  // the names from ListDrives.
  return QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath().left(3));
#else
  QString root = QStorageInfo(folder).rootPath();
  // An empty root means the volume could not be found, so "/" stands in for it.
  return root.isEmpty() ? QStringLiteral("/") : root;
#endif
}

bool DriveReady(const QString& drive) {
  QFileInfo root(drive);
  return root.isDir() && root.isReadable() && QDir(drive).isReadable();
}

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
  addItems(ListDrives());
  connect(this, &QComboBox::activated, this,
          [this](int index) { emit driveChanged(itemText(index)); });
}

void DriveBox::setDrive(const QString& drive) {
  int index = findText(drive);
  if (index < 0) {
    // A drive that is not in the box yet, such as media mounted after the box was filled, is
    // appended so it can still be shown.
    addItem(drive);
    index = count() - 1;
  }
  setCurrentIndex(index);
  // The signal is emitted even when the index did not change, so the pane always follows the
  // drive.
  emit driveChanged(drive);
}

namespace {

enum Role { kPathRole = Qt::UserRole, kDepthRole, kNameRole };

// Draws each folder indented by its depth. The depth is not part of the entry's text, so that
// typing a folder's first letters finds it.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem indented = option;
    indented.rect.adjust(Indent(option, index), 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(option, index), 0);
  }

 private:
  static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
    // At depth 3 with an average character width of 7 pixels, the entry is indented by 42 pixels.
    return index.data(kDepthRole).toInt() * option.fontMetrics.averageCharWidth() * 2;
  }
};

// Returns the chain from the root down to the folder, with the folder last; "/home/a" gives "/",
// "/home", "/home/a".
QStringList Ancestors(const QString& folder) {
  QStringList chain;
  QDir dir(folder);
  chain.prepend(dir.absolutePath());
  while (dir.cdUp()) chain.prepend(dir.absolutePath());
  return chain;
}

struct ListedFile {
  QString shown;
  QByteArray name;  // as the system gives it, the name the runs use
};

// The ordinary files of a folder, hidden ones left out, sorted as the list shows them. Qt's
// names are the system's on Windows; elsewhere a name is bytes, which Qt would decode with loss
// (a Latin-1 name would name no file, or another one), so the folder is read as bytes.
std::vector<ListedFile> OrdinaryFiles(const QString& folder) {
  std::vector<ListedFile> files;
#ifdef _WIN32
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
    files.push_back({file.fileName(), file.fileName().toUtf8()});
#else
  std::error_code ec;
  for (std::filesystem::directory_iterator it(QFile::encodeName(folder).toStdString(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    std::error_code type;
    // A name starting with a dot is hidden on these systems. The separate error code lets an entry
    // whose type cannot be read be skipped instead of ending the listing.
    if (name.empty() || name[0] == '.' || !it->is_regular_file(type)) continue;
    // The raw bytes are kept in name, because the shown text may not turn back into the same file
    // name.
    files.push_back({QString::fromStdString(Shown(name)), QByteArray::fromStdString(name)});
  }
#endif
  std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
    return a.shown.compare(b.shown, Qt::CaseInsensitive) < 0;
  });
  return files;
}

QString DisplayName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  // A root folder has no file name, so the whole path is shown instead, such as "C:\" or "/".
  return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

}  // namespace

DirTree::DirTree(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IndentDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    QString target = item->data(kPathRole).toString();
    // Opening the current folder does nothing. An unreadable folder beeps and leaves the tree as
    // it was.
    if (target != folder_ && !setFolder(target)) QApplication::beep();
  });
}

bool DirTree::setFolder(const QString& folder) {
  QFileInfo info(folder);
  if (folder.isEmpty() || !info.isDir() || !QDir(folder).isReadable()) return false;
  folder_ = QDir::cleanPath(info.absoluteFilePath());
  Fill();
  emit folderChanged(folder_);
  return true;
}

void DirTree::refresh() {
  if (QFileInfo(folder_).isDir()) {
    Fill();
    return;
  }
  // Climbs one level at a time until some ancestor can be read. The isRoot check stops the climb
  // at the top, where the parent path no longer changes.
  for (QString up = QFileInfo(folder_).path(); up != folder_; up = QFileInfo(up).path()) {
    if (setFolder(up)) return;
    if (QDir(up).isRoot()) break;
  }
  setFolder(QDir::rootPath());
}

void DirTree::Fill() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QStringList chain = Ancestors(folder_);
  int depth = 0;
  for (const QString& path : chain) {
    auto* item = new QListWidgetItem(open, DisplayName(path), this);
    item->setData(kPathRole, path);
    item->setData(kDepthRole, depth);
    ++depth;
  }
  // The last ancestor row is the current folder, because the subfolders are only added after it.
  setCurrentRow(count() - 1);
  QDir dir(folder_);
  for (const QFileInfo& sub :
       dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(closed, sub.fileName(), this);
    item->setData(kPathRole, sub.absoluteFilePath());
    // After the ancestor loop, depth equals the chain's length, so the subfolders sit one step
    // below the current folder.
    item->setData(kDepthRole, depth);
  }
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void FileList::setFolder(const QString& folder) {
  folder_ = folder;
  clear();
  refresh();
}

void FileList::setPattern(const QString& pattern) {
  pattern_ = pattern;
  refresh();
}

void FileList::refresh() {
  // The selection is remembered by system names, not shown text, because two different names can
  // show alike.
  QSet<QByteArray> kept;
  for (const QListWidgetItem* item : selectedItems())
    kept.insert(item->data(kNameRole).toByteArray());
  clear();
  if (folder_.isEmpty()) return;
  // Ordinary files only: hidden and system files stay out, as the runs' file test ignores them.
  for (const ListedFile& file : OrdinaryFiles(folder_)) {
    if (!MatchesWildcard(file.shown, pattern_)) continue;
    auto* item = new QListWidgetItem(file.shown, this);
    item->setData(kNameRole, file.name);
    item->setSelected(kept.contains(file.name));
  }
}

QStringList FileList::names() const {
  QStringList all;
  // These are the shown texts, not the system names that selectedNames returns.
  for (int i = 0; i < count(); ++i) all << item(i)->text();
  return all;
}

std::vector<std::string> FileList::selectedNames() const {
  std::vector<std::string> selected;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected())
      selected.push_back(item(i)->data(kNameRole).toByteArray().toStdString());
  return selected;
}

}  // namespace verbadraft::shell
