// What the shell tests share: a desktop that answers the boxes from a script and catches the
// open requests, and a main window started on a temporary program folder.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/desktop.h"
#include "shell/main_window.h"
#include "support/files.h"

namespace verbadraft::testing {

class FakeDesktop : public shell::Desktop {
 public:
  std::vector<shell::BoxRequest> boxes;
  std::deque<bool> answers;  // for the Yes/No boxes, in order; Yes when none is left
  std::vector<QUrl> opened;
  // Why the system cannot open the targets, when it cannot; empty: it opens them.
  QString open_fails;
  QString open_output;  // what the system's opener wrote when it failed
  // Called while a box is up, to look at the windows as the user sees them then.
  std::function<void(const shell::BoxRequest&)> on_box;
  // The answer to the save dialogs: a file name (empty: Cancel) and the filter chosen.
  QString save_as, save_filter;
  QStringList save_suggested;  // what each save dialog offered

  bool Box(QWidget*, const shell::BoxRequest& box) override {
    boxes.push_back(box);
    if (on_box) on_box(box);
    if (!box.question || answers.empty()) return box.question;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QString SaveFileName(QWidget*, const QString&, const QString& suggested, const QString&,
                       QString* chosen_filter) override {
    save_suggested << suggested;
    if (chosen_filter != nullptr) *chosen_filter = save_filter;
    return save_as;
  }
  void Open(const QUrl& target, OpenFailed failed) override {
    opened.push_back(target);
    if (!open_fails.isEmpty()) failed({open_fails, open_output});
  }

  QStringList texts() const {
    QStringList all;
    for (const auto& b : boxes) all << b.text;
    return all;
  }
};

// A click on a check box's own square, as the user ticks it (a click beyond its caption does
// nothing).
inline void Tick(QCheckBox* box) {
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// A program folder, a configuration folder and a home folder under one temporary folder.
struct Installation {
  TempDir root;
  QString program = Make("program");
  QString config = root.str().c_str() + QStringLiteral("/config");
  QString home = root.str().c_str();

  QString Make(const std::string& name) const {
    std::filesystem::create_directories(root / name);
    return QString::fromStdString(root / name);
  }
  shell::ShellPaths paths() const { return {program, config, home}; }
  std::unique_ptr<shell::Main> Start(FakeDesktop& desktop) const {
    return std::make_unique<shell::Main>(paths(), desktop);
  }
};

// A release-2007 drawing with one single-line text and one paragraph text.
inline std::string Drawing(const std::string& text = "Hello world",
                           const std::string& mtext = "Second line") {
  return Lines({"  0", "SECTION", "  2", "HEADER",     "  9", "$ACADVER",   "  1", "AC1021",
                "  0", "ENDSEC",  "  0", "SECTION",    "  2", "ENTITIES",   "  0", "TEXT",
                "  8", "0",       "100", "AcDbEntity", "100", "AcDbText",   "  1", text,
                "  0", "MTEXT",   "  8", "0",          "100", "AcDbEntity", "100", "AcDbMText",
                "  1", mtext,     "  0", "ENDSEC",     "  0", "EOF"});
}

// A main window on a folder of drawings, used by both panes.
struct Session {
  Installation inst;
  QString plans = inst.Make("plans");
  FakeDesktop desktop;
  std::unique_ptr<shell::Main> main;

  explicit Session(std::initializer_list<const char*> drawings = {"floor.dxf"}) {
    for (const char* name : drawings) WriteBytes(Path(name), Drawing());
    main = inst.Start(desktop);
    main->Dir1->setFolder(plans);
    main->Dir2->setFolder(plans);
  }
  std::string Path(const std::string& name) const { return plans.toStdString() + "/" + name; }
  void Select(shell::FileList* list, std::initializer_list<const char*> names) {
    list->clearSelection();
    for (const char* name : names) {
      auto found = list->findItems(name, Qt::MatchExactly);
      QVERIFY(found.size() == 1);
      found[0]->setSelected(true);
    }
  }
  QString Log() { return main->status()->log(); }
};

// A command as the user starts it: its button, or its menu item.
inline void Press(shell::Main& main, const QString& control) {
  if (auto* button = main.findChild<QPushButton*>(control)) {
    QTest::mouseClick(button, Qt::LeftButton);
  } else {
    auto* action = main.findChild<QAction*>(control);
    QVERIFY2(action != nullptr, qPrintable(control));
    action->trigger();
  }
}

}  // namespace verbadraft::testing
