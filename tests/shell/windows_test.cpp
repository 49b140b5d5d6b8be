// The runs as the window starts them, the status window's rules, the Word hand-off and Help.
#include <QAction>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "shell/about_box.h"
#include "shell/config.h"
#include "shell/twips.h"
#include "shell_fixture.h"

using namespace verbadraft;
using namespace verbadraft::testing;

namespace {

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
void Press(shell::Main& main, const QString& control) {
  if (auto* button = main.findChild<QPushButton*>(control)) {
    QTest::mouseClick(button, Qt::LeftButton);
  } else {
    auto* action = main.findChild<QAction*>(control);
    QVERIFY2(action != nullptr, qPrintable(control));
    action->trigger();
  }
}

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT
 private slots:
  void RoundTripFromButtonsAndMenus_data() {
    QTest::addColumn<QString>("extract");
    QTest::addColumn<QString>("rebuild");
    QTest::addColumn<QString>("count");
    QTest::newRow("buttons") << "Command1"
                             << "Command2"
                             << "cmdCount";
    QTest::newRow("menu items") << "munExtract"
                                << "mnuReConstruct"
                                << "mnuCount";
  }
  void RoundTripFromButtonsAndMenus() {
    QFETCH(QString, extract);
    QFETCH(QString, rebuild);
    QFETCH(QString, count);
    Session s;
    s.Select(s.main->File1, {"floor.dxf"});
    Press(*s.main, extract);
    QVERIFY(s.desktop.boxes.empty());
    QVERIFY(s.Log().startsWith("Extracting Text From File:\r\n" + s.plans + "/floor.dxf\r\n"));
    QVERIFY(s.Log().endsWith("The target files were successfully created.\r\n\r\n"));
    QVERIFY(s.main->status()->isVisible());
    QVERIFY(!s.main->status()->Command4->isHidden());
    // The right pane was refreshed by the run: the new trans1 file is there to select.
    QCOMPARE(s.main->File2->names(), QStringList({"floor-trans1.txt"}));

    std::string trans1 = ReadUtf16(s.Path("floor-trans1.txt"));
    QVERIFY(trans1.find("Hello world") != std::string::npos);
    trans1.replace(trans1.find("Hello world"), 11, "Привет, мир");
    WriteUtf16(s.Path("floor-trans1.txt"), trans1);
    s.Select(s.main->File2, {"floor-trans1.txt"});
    Press(*s.main, rebuild);
    QVERIFY(s.desktop.boxes.empty());
    QVERIFY(s.Log().startsWith("Joining DXF From Files:\r\n" + s.plans + "/floor-trans1.txt\r\n"));
    QVERIFY(s.Log().endsWith("DXF File successfully created!\r\n\r\n"));
    // The drawing holds UTF-8, so the translation goes back as UTF-8; with the escape box
    // ticked, characters above U+00FF go back as escapes.
    QVERIFY(ReadBytes(s.Path("floor-trans.dxf")).find("Привет, мир") != std::string::npos);
    std::filesystem::remove(s.Path("floor-trans.dxf"));
    Tick(s.main->chkEscape);
    Press(*s.main, rebuild);
    QVERIFY(ReadBytes(s.Path("floor-trans.dxf"))
                .find("\\U+041F\\U+0440\\U+0438\\U+0432\\U+0435\\U+0442, \\U+043C") !=
            std::string::npos);

    Press(*s.main, count);
    QVERIFY(s.desktop.boxes.empty());
    QVERIFY(s.Log().startsWith("Counting Words Within Text From Files:\r\n"));
    QVERIFY(s.Log().endsWith("Total Word count: 4\r\n"));
  }

  void CountsShowTheThousandsSeparatorOfTheUsersLocale() {
    // 1,200 words in one paragraph text.
    std::string words;
    for (int i = 0; i < 1200; ++i) words += "word ";
    Session s({});
    WriteBytes(s.Path("big.dxf"), Drawing("", words));
    s.main->RefreshLeft();
    s.Select(s.main->File1, {"big.dxf"});
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    s.main->cmdCount->click();
    QLocale::setDefault(before);
    QVERIFY2(s.Log().endsWith("Total Word count: 1.200\r\n"), qPrintable(s.Log()));
  }

  void NothingSelectedIsReportedPerPane_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    const QString left = "Please select at least one file from the left-hand file list.";
    const QString right = "Please select at least one file from the right-hand file list.";
    QTest::newRow("extract") << "Command1" << left;
    QTest::newRow("count") << "mnuCount" << left;
    QTest::newRow("rebuild") << "Command2" << right;
  }
  void NothingSelectedIsReportedPerPane() {
    QFETCH(QString, command);
    QFETCH(QString, message);
    Session s({"floor.dxf", "floor-trans1.txt"});
    // The other pane's selection does not count.
    s.Select(command == "Command2" ? s.main->File1 : s.main->File2,
             {command == "Command2" ? "floor.dxf" : "floor-trans1.txt"});
    s.main->status()->ShowWindow();
    Press(*s.main, command);
    QCOMPARE(s.desktop.texts(), QStringList({message}));
    QCOMPARE(s.desktop.boxes[0].title, QStringLiteral("Verbadraft"));
    QVERIFY(!s.main->status()->isVisible());
  }

  void OverwriteQuestionWithCloseButtonHidden() {
    Session s({"a.dxf", "b.dxf"});
    WriteBytes(s.Path("a-trans1.txt"), "old");
    s.Select(s.main->File1, {"b.dxf", "a.dxf"});
    s.main->status()->ShowWindow();
    s.main->status()->Command4->show();
    s.main->status()->AppendLog("text of an earlier run\r\n");
    bool close_hidden_during_run = false;
    s.desktop.on_box = [&](const shell::BoxRequest&) {
      close_hidden_during_run = s.main->status()->Command4->isHidden();
    };
    s.desktop.answers = {false};
    QTest::mouseClick(s.main->Command1, Qt::LeftButton);
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});
    const shell::BoxRequest& box = s.desktop.boxes[0];
    QCOMPARE(box.text,
             QStringLiteral("WARNING: One or both of the target file(s) already exist!\r\n"
                            "Do you want to override the file(s)?\r\n"
                            "A translation file that holds translations is first kept as ") +
                 QString::fromStdString(s.Path("a-trans1.previous.txt")) + ".");
    QCOMPARE(box.title, QStringLiteral("Warning - File Exists"));
    QVERIFY(box.question);
    QVERIFY(box.to_all);  // two files selected: Yes to All and No to All are offered
    QCOMPARE(box.icon, Icon::kExclamation);
    QVERIFY(close_hidden_during_run);
    QVERIFY(!s.main->status()->Command4->isHidden());
    QCOMPARE(ReadBytes(s.Path("a-trans1.txt")), std::string("old"));
    QVERIFY(!s.Log().contains("earlier run"));
    QVERIFY(s.Log().contains("Action canceled - no files were overwritten."));
    QVERIFY(s.Log().indexOf("a.dxf") < s.Log().indexOf("b.dxf"));  // list order
  }

  void InputGivenDuringARunIsDroppedNotReplayed() {
    // Thirty drawings make a log longer than the window; the last one's pair exists, so the
    // run stops at the overwrite question, where the user's input arrives.
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
      names.push_back(std::string("d").append(std::to_string(100 + i)).append(".dxf"));
    Session s({});
    for (const std::string& name : names) WriteBytes(s.Path(name), Drawing());
    WriteBytes(s.Path("d129-trans1.txt"), "old");
    s.main->RefreshLeft();
    s.main->File1->selectAll();
    s.main->Dir2->setFolder(s.inst.home);
    s.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.main.get()));
    // Posted, as the window system queues input for a program that is busy.
    auto post_click = [](QWidget* button) {
      const QPointF at(button->width() / 2.0, button->height() / 2.0);
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier));
    };
    QPlainTextEdit* log = nullptr;
    s.desktop.on_box = [&](const shell::BoxRequest&) {
      if (log != nullptr) return;  // the input arrives once
      log = s.main->status()->texto;
      // The second click of a double click, clicks on other commands, typing, and a turn of
      // the wheel over the log, while the run works.
      post_click(s.main->Command1);
      QTest::mouseClick(s.main->Command2, Qt::LeftButton);
      QTest::mouseClick(s.main->cmdOpen, Qt::LeftButton);
      QTest::mouseClick(s.main->Command5, Qt::LeftButton);
      QTest::keyClicks(s.main->Text1, "x");
      const QPointF at(10, 10);
      QWheelEvent wheel(at, log->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 600),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(log->viewport(), &wheel);
      // A run asked for while this one works does not start either.
      s.main->ReconstructDxf();
    };
    s.main->Command1->click();  // not a mouse click: the input below is the only one
    QTest::qWait(50);
    QCOMPARE(s.desktop.texts().size(), 1);  // only the question of d129
    QCOMPARE(s.Log().count("Extracting Text From File:"), 1);
    QVERIFY(s.Log().endsWith(
        "The target files were successfully created.\r\n\r\n30 drawings: 30 extracted\r\n"));
    QVERIFY(s.desktop.opened.empty());
    QCOMPARE(s.main->Dir2->folder(), s.inst.home);
    QCOMPARE(s.main->Text1->text(), QStringLiteral("*.DXF"));
    // The log was scrolled back during the run and stays where the user put it.
    QVERIFY(log != nullptr);
    QVERIFY(log->verticalScrollBar()->value() < log->verticalScrollBar()->maximum());

    // A double click on a run that ends at once (nothing selected): the second click, still
    // waiting when the run ends, is dropped with the rest.
    s.main->File1->clearSelection();
    s.desktop.boxes.clear();
    bool clicked = false;
    s.desktop.on_box = [&](const shell::BoxRequest&) {
      if (!std::exchange(clicked, true)) post_click(s.main->Command1);
    };
    s.main->Command1->click();  // not a mouse click: the input below is the only one
    QTest::qWait(50);
    QCOMPARE(s.desktop.texts(),
             QStringList{"Please select at least one file from the left-hand file list."});

    // Once the run is over, the window takes input again.
    QTest::mouseClick(s.main->Command5, Qt::LeftButton);
    QCOMPARE(s.main->Dir2->folder(), s.plans);
  }

  // The window grows: at its designed size every control is where it was designed; larger,
  // the folder tree and the file list take the height, both halves the width, and no control
  // runs into another or out of its half's frame.
  void WindowGrowsWithItsListsAndKeepsItsControlsApart() {
    Session s;
    for (int i = 0; i < 40; ++i)
      QDir(s.plans).mkdir(QStringLiteral("job %1").arg(i, 2, 10, QChar('0')));
    s.main->Dir1->setFolder(s.plans);
    s.main->show();
    const QSize designed = s.main->size();
    const int tree_rows = [&] {
      const shell::DirTree* tree = s.main->Dir1;
      int rows = 0;
      for (int i = 0; i < tree->count(); ++i)
        rows += tree->viewport()->rect().contains(tree->visualItemRect(tree->item(i)));
      return rows;
    }();
    QCOMPARE(s.main->Dir1->geometry(),
             QRect(shell::Px(360), shell::Px(960), shell::Px(5295), shell::Px(1770)));
    QCOMPARE(s.main->Command2->geometry(),
             QRect(shell::Px(9960), shell::Px(7380), shell::Px(2055), shell::Px(615)));
    // Labels were designed wider than their captions, under the boxes beside them; only those
    // overlaps may be seen at any size.
    auto overlaps = [&] {
      QStringList pairs;
      const QList<QWidget*> controls =
          s.main->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (QWidget* a : controls)
        for (QWidget* b : controls)
          if (a->objectName() < b->objectName() && !qobject_cast<QGroupBox*>(a) &&
              !qobject_cast<QGroupBox*>(b) && a->geometry().intersects(b->geometry()))
            pairs << a->objectName() + "/" + b->objectName();
      return pairs;
    };
    const QStringList designed_overlaps = overlaps();
    for (QSize size : {QSize(1400, 950), QSize(1920, 1080), designed}) {
      s.main->resize(size);
      QTest::qWait(0);
      QCOMPARE(s.main->size(), size);
      const QWidget* client = s.main->centralWidget();
      const QList<QWidget*> controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (QWidget* a : controls) {
        const bool frame = a == s.main->Frame1 || a == s.main->Frame2;
        QVERIFY2(client->rect().contains(a->geometry()), qPrintable(a->objectName()));
        if (frame) continue;
        QGroupBox* own = a->x() < s.main->Frame2->x() ? s.main->Frame1 : s.main->Frame2;
        QVERIFY2(own->geometry().contains(a->geometry()), qPrintable(a->objectName()));
      }
      QCOMPARE(overlaps(), designed_overlaps);
      // What the window added is shared by both halves and their lists.
      const int added = size.width() - designed.width();
      QCOMPARE(s.main->File1->width(), shell::Px(5295) + added / 2);
      QCOMPARE(s.main->File2->width(), shell::Px(5295) + added - added / 2);
      QCOMPARE(s.main->Frame2->geometry().right(), shell::Px(6480 + 5775) - 1 + added);
      const int high = size.height() - designed.height();
      QCOMPARE(s.main->Dir1->height(), shell::Px(1770) + high / 2);
      QCOMPARE(s.main->File1->height(), shell::Px(3660) + high - high / 2);
    }
    s.main->resize(1400, 950);
    QTest::qWait(0);
    int rows = 0;
    for (int i = 0; i < s.main->Dir1->count(); ++i)
      rows += s.main->Dir1->viewport()->rect().contains(
          s.main->Dir1->visualItemRect(s.main->Dir1->item(i)));
    QVERIFY2(
        rows >= 2 * tree_rows,
        qPrintable(QStringLiteral("%1 rows, %2 at the designed size").arg(rows).arg(tree_rows)));
  }

  // The Status window opens at its designed size; larger, the log takes the room and the row
  // below it keeps to the bottom right corner.
  void StatusWindowGrowsWithItsLog() {
    Session s;
    shell::frmStatus* status = s.main->status();
    status->ShowWindow();
    QCOMPARE(status->size(), shell::TwipSize(12045, 5085));
    const QRect log = status->texto->geometry();
    const QRect cancel = status->cmdCancel->geometry();
    const QRect bar = status->progress->geometry();
    status->resize(status->width() + 300, status->height() + 200);
    QTest::qWait(0);
    QCOMPARE(status->texto->geometry(), log.adjusted(0, 0, 300, 200));
    QCOMPARE(status->cmdCancel->geometry(), cancel.translated(300, 200));
    QCOMPARE(status->progress->geometry(), bar.adjusted(0, 200, 300, 200));
  }

  void BatchGoesOnPastADrawingThatFailsAndTellsItOnce() {
    Session s({"floor.dxf"});
    WriteBytes(s.Path("notes.dxf"), "Dear translator,\r\nplease translate the plan.\r\n");
    s.main->RefreshLeft();
    s.Select(s.main->File1, {"notes.dxf", "floor.dxf"});
    Press(*s.main, "Command1");
    QVERIFY(std::filesystem::exists(s.Path("floor-trans1.txt")));
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});
    const QString path = QString::fromStdString(s.Path("notes.dxf"));
    QVERIFY(s.desktop.boxes[0].text.startsWith("1 of 2 drawings failed:\r\n" + path + "\r\n    "));
    QVERIFY(!s.desktop.boxes[0].text.contains("already open"));
    // The status window stays with the whole log, which can be saved.
    QVERIFY(s.main->status()->isVisible());
    QVERIFY(s.Log().contains("Failed: The file is not a DXF drawing"));
    // A file that is no drawing gets no target files, nor are any named for it.
    QVERIFY(!s.Log().contains("notes-trans1.txt"));
    QVERIFY(s.Log().endsWith("2 drawings: 1 extracted, 1 failed\r\n"));
    QVERIFY(!s.main->status()->cmdCancel->isVisible());
    QVERIFY(s.main->status()->cmdSaveLog->isVisible());
    s.desktop.save_as = QString::fromStdString(s.Path("run.log"));
    QTest::mouseClick(s.main->status()->cmdSaveLog, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(ReadBytes(s.Path("run.log"))), s.Log());
  }

  void CancelStopsTheRunAndKeepsWhatWasFinished() {
    Session s({"a.dxf", "b.dxf", "c.dxf", "d.dxf"});
    WriteBytes(s.Path("b-trans1.txt"), "old");
    s.Select(s.main->File1, {"a.dxf", "b.dxf", "c.dxf", "d.dxf"});
    s.main->show();
    bool bar_shown = false;
    // At b's overwrite question the user presses Cancel: b is not done, nor are c and d.
    s.desktop.on_box = [&](const shell::BoxRequest&) {
      bar_shown = s.main->status()->progress->isVisibleTo(s.main->status());
      QTest::mouseClick(s.main->status()->cmdCancel, Qt::LeftButton);
    };
    Press(*s.main, "Command1");
    QVERIFY(bar_shown);
    QVERIFY(std::filesystem::exists(s.Path("a-trans1.txt")));
    QCOMPARE(ReadBytes(s.Path("b-trans1.txt")), std::string("old"));
    QVERIFY(!std::filesystem::exists(s.Path("b-trans2.txt")));
    QVERIFY(!std::filesystem::exists(s.Path("c-trans1.txt")));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(s.plans.toStdString()))
      files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    QCOMPARE(files, (std::vector<std::string>{"a-trans1.txt", "a-trans2.txt", "a.dxf",
                                              "b-trans1.txt", "b.dxf", "c.dxf", "d.dxf"}));
    QVERIFY(s.Log().contains("Not started: c.dxf, d.dxf\r\n"));
    QVERIFY(s.Log().endsWith("4 drawings: 1 extracted, 3 not done (cancelled)\r\n"));
    QVERIFY(!s.main->status()->progress->isVisibleTo(s.main->status()));
    QVERIFY(!s.main->status()->Command4->isHidden());
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});  // the question only
  }

  void StatusWindowIsDrawnWhenShownAndForEveryDrawing() {
    Session s({"a.dxf", "b.dxf", "c.dxf", "d.dxf"});
    s.main->RefreshLeft();
    s.main->File1->selectAll();
    QStringList painted;  // the log each time the log's view was drawn
    struct Recorder : QObject {
      std::function<void()> on_paint;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) on_paint();
        return false;
      }
    } recorder;
    shell::frmStatus* status = s.main->status();
    bool targets_before_pair = false;
    recorder.on_paint = [&] {
      painted << status->log();
      if (painted.back().endsWith("/a-trans2.txt - Keep this file untouched\r\n") &&
          !std::filesystem::exists(s.Path("a-trans2.txt")))
        targets_before_pair = true;
    };
    status->texto->viewport()->installEventFilter(&recorder);

    s.main->Command1->click();
    QVERIFY(!painted.isEmpty());
    QVERIFY2(painted[0].endsWith("/a.dxf\r\n"), qPrintable(painted[0]));
    // The first drawing's target files show before its pair is written.
    QVERIFY(targets_before_pair);

    painted.clear();
    s.main->cmdCount->click();
    for (const char* name : {"a", "b", "c", "d"}) {
      const QString line = s.plans + "/" + name + ".dxf   -   Word count: 4\r\n";
      QVERIFY2(std::any_of(painted.begin(), painted.end(),
                           [&](const QString& log) { return log.endsWith(line); }),
               qPrintable(line));
    }
  }

  void WhatTheSystemCannotOpenIsTold_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QUrl>("target");
    QTest::newRow("documentation")
        << "mnuDoc"
        << "The documentation" << QUrl::fromLocalFile("PROGRAM/Verbadraft.pdf");
    QTest::newRow("support") << "mnuSupport"
                             << "The support page" << QUrl(VERBADRAFT_SUPPORT_URL);
    QTest::newRow("web site link") << "Label3"
                                   << "The web site" << QUrl(VERBADRAFT_HOME_URL);
    QTest::newRow("support link") << "Label1"
                                  << "The support page" << QUrl(VERBADRAFT_SUPPORT_URL);
    QTest::newRow("word copy") << "cmdOpen"
                               << "The .doc copy of this file"
                               << QUrl::fromLocalFile("PLANS/a-trans1.doc");
  }
  void WhatTheSystemCannotOpenIsTold() {
    QFETCH(QString, command);
    QFETCH(QString, what);
    QFETCH(QUrl, target);
    Session s({});
    WriteBytes(s.inst.program.toStdString() + "/Verbadraft.pdf", "%PDF");
    WriteBytes(s.Path("a-trans1.txt"), "a");
    s.main->RefreshRight();
    s.Select(s.main->File2, {"a-trans1.txt"});
    if (target.isLocalFile())
      target = QUrl::fromLocalFile(
          target.toLocalFile().replace("PROGRAM", s.inst.program).replace("PLANS", s.plans));
    s.desktop.open_fails = "No program is set up to open it.";
    if (command.startsWith("Label")) {
      s.main->mnuAbout->trigger();
      QTest::mouseClick(s.main->existingAbout()->findChild<QWidget*>(command), Qt::LeftButton);
    } else {
      Press(*s.main, command);
    }
    QCOMPARE(s.desktop.opened, std::vector<QUrl>{target});
    const QString shown =
        target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    QCOMPARE(s.desktop.texts().last(),
             what + " could not be opened:\r\n" + shown + "\r\nNo program is set up to open it.");
  }

  void SystemOpenerFailuresComeBackAsCauses_data() {
    QTest::addColumn<QString>("opener");     // the script standing in for xdg-open; none if empty
    QTest::addColumn<QByteArray>("target");  // the file's name, as bytes
    QTest::addColumn<QString>("cause");
    QTest::newRow("opener says why")
        << "echo \"xdg-open: no method available for opening x\" >&2; "
           "exit 3"
        << QByteArray("page") << "xdg-open: no method available for opening x";
    QTest::newRow("opener silent")
        << "exit 3" << QByteArray("page") << "The system has no program set up to open it.";
    QTest::newRow("no opener") << "" << QByteArray("page")
                               << "The system's opener xdg-open (package xdg-utils) is not "
                                  "installed.";
    QTest::newRow("missing file") << "exit 0" << QByteArray("missing")
                                  << "The file does not exist.";
    QTest::newRow("opened") << "exit 0" << QByteArray("page") << "";
    QTest::newRow("name not UTF-8") << "exit 0" << QByteArray("caf\xe9") << "";
  }
  void SystemOpenerFailuresComeBackAsCauses() {
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("the desktop's opener xdg-open is a free desktop's");
#endif
    QFETCH(QString, opener);
    QFETCH(QByteArray, target);
    QFETCH(QString, cause);
    TempDir bin;
    if (!opener.isEmpty()) {
      WriteBytes(bin / "xdg-open", "#!/bin/sh\n" + opener.toStdString() + "\n");
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    WriteBytes(bin / "page.pdf", "%PDF");
    WriteBytes(bin / "caf\xe9.pdf", "%PDF");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.str()));
    QStringList causes;
    shell::QtDesktop().Open(QUrl::fromEncoded("file://" + QByteArray::fromStdString(
                                                              bin / (target.toStdString() + ".pdf"))
                                                              .toPercentEncoding("/")),
                            [&](const QString& why) { causes << why; });
    qputenv("PATH", path);
    if (cause.isEmpty()) {
      QTest::qWait(300);
      QVERIFY(causes.isEmpty());
    } else {
      QTRY_COMPARE(causes, QStringList{cause});
    }
  }

  void RunsReadTheOptionsWhenTheyNeedThem() {
    Session s;
    s.Select(s.main->File1, {"floor.dxf"});
    // Changed in the open dialog, not applied: the run uses it, the file does not have it.
    s.main->mnuOptions->trigger();
    Tick(s.main->setup()->chkDTEXT);
    QTest::mouseClick(s.main->Command1, Qt::LeftButton);
    const std::string trans1 = ReadUtf16(s.Path("floor-trans1.txt"));
    QVERIFY(trans1.find("Hello world") == std::string::npos);
    QVERIFY(trans1.find("Second line") != std::string::npos);
    QVERIFY(ReadBytes(s.main->settingsFile().toStdString()).find(" 1 \r\n 1 \r\n 1 \r\n 0 \r\n") !=
            std::string::npos);
  }

  void StatusWindowCloseRules() {
    Session s;
    shell::frmStatus* status = s.main->status();
    QCOMPARE(status->windowTitle(), QStringLiteral("Status window"));
    QVERIFY(status->Command4->isHidden());
    s.Select(s.main->File1, {"floor.dxf"});
    QTest::mouseClick(s.main->Command1, Qt::LeftButton);
    const QString log = s.Log();

    // "Close Window" hides and keeps the text; the next show has it still. It is the default
    // button: Enter in the log presses it.
    QTest::mouseClick(status->Command4, Qt::LeftButton);
    QVERIFY(!status->isVisible());
    QCOMPARE(s.main->existingStatus(), status);
    QCOMPARE(status->log(), log);
    status->ShowWindow();
    QTest::keyClick(status->texto, Qt::Key_Return);
    QVERIFY(!status->isVisible());
    QCOMPARE(status->log(), log);

    // The close box ends the window and its text; the next run gets a new, empty one.
    status->ShowWindow();
    QPointer<shell::frmStatus> old = status;
    status->close();
    QTRY_VERIFY(old.isNull());
    QVERIFY(s.main->existingStatus() == nullptr);
    shell::frmStatus* fresh = s.main->status();
    QVERIFY(fresh->log().isEmpty());
    QVERIFY(fresh->Command4->isHidden());
  }

  void StatusWindowLosingTheFocusBringsTheMainWindowBack() {
    Session s;
    s.main->show();
    shell::frmStatus* status = s.main->status();
    status->ShowWindow();
    status->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(status));
    s.main->mnuAbout->trigger();  // another window of the program takes the focus
    QTRY_VERIFY(s.main->isActiveWindow());
  }

  void CountWordsOpensTheQuoteAnalysis() {
    Session s({"a.dxf", "b.dxf"});
    WriteBytes(s.Path("c.dxf"), "Plan notes: the drawing follows by mail.\r\n");
    s.main->RefreshLeft();
    s.main->show();
    s.main->setup()->spnWeight->setValue(50);
    s.Select(s.main->File1, {"a.dxf", "b.dxf", "c.dxf"});
    s.main->cmdCount->click();
    QVERIFY2(s.Log().contains("c.dxf   -   Not counted: The file is not a DXF drawing") &&
                 s.Log().endsWith("\r\nTotal Word count: 8\r\n3 drawings: 2 counted, 1 failed\r\n"),
             qPrintable(s.Log()));
    // One box at the end names the drawing that failed.
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});
    QVERIFY(s.desktop.boxes[0].text.startsWith("1 of 3 drawings failed:\r\n" +
                                               QString::fromStdString(s.Path("c.dxf")) + "\r\n"));

    // The analysis opens by itself and keeps the focus: the main window does not come over it.
    shell::frmStatus* status = s.main->status();
    shell::frmQuote* quote = status->quote();
    QVERIFY(quote != nullptr);
    QVERIFY(quote->isVisible());
    QVERIFY(!status->cmdQuote->isHidden());
    QTRY_VERIFY(quote->isActiveWindow());
    QTest::qWait(50);
    QVERIFY(quote->isActiveWindow());

    // A row a drawing; the one not counted with its cause; the total says how many were.
    // The same two texts in both drawings: 4 new words, 4 repeated at 50 %.
    QTableWidget* grid = quote->grdQuote;
    QCOMPARE(grid->rowCount(), 4);
    auto cell = [&](int row, const char* group, const char* heading) {
      for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c)->text() ==
            QString::fromLatin1(group) + "\n" + QString::fromLatin1(heading))
          return grid->item(row, c)->text();
      return QStringLiteral("no column");
    };
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("a.dxf"));
    QCOMPARE(cell(0, "Words", "New"), QStringLiteral("4"));
    QCOMPARE(cell(1, "Words", "Repeated"), QStringLiteral("4"));
    QVERIFY(grid->item(2, 1)->text().startsWith("Not counted: The file is not a DXF drawing"));
    QCOMPARE(grid->columnSpan(2, 1), grid->columnCount() - 1);
    QCOMPARE(grid->item(3, 0)->text(), QStringLiteral("Total: 2 of 3 drawings counted"));
    QCOMPARE(cell(3, "Segments", "Repeated"), QStringLiteral("2"));
    QCOMPARE(cell(3, "Words", "Weighted"), QStringLiteral("6"));
    QVERIFY(quote->lblAbout->text().contains("new words + 50 % of repeated words"));

    // Save report…: the name gets the ending of the chosen form; Cancel writes nothing; a
    // file that cannot be written is told.
    s.desktop.save_as = s.plans + "/quote";
    s.desktop.save_filter = "CSV table (*.csv)";
    QTest::mouseClick(quote->cmdSave, Qt::LeftButton);
    QCOMPARE(s.desktop.save_suggested.value(0), s.plans + "/quote.html");
    QVERIFY(ReadBytes(s.Path("quote.csv")).starts_with("path,segments,words,"));
    s.desktop.save_as = s.plans + "/report.HTML";
    QTest::mouseClick(quote->cmdSave, Qt::LeftButton);
    QVERIFY(ReadBytes(s.Path("report.HTML")).find("Total: 2 of 3 drawings counted") !=
            std::string::npos);
    s.desktop.save_as.clear();
    s.desktop.boxes.clear();
    QTest::mouseClick(quote->cmdSave, Qt::LeftButton);
    QVERIFY(s.desktop.boxes.empty());
    s.desktop.save_as = s.plans + "/missing/quote.json";
    QTest::mouseClick(quote->cmdSave, Qt::LeftButton);
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});
    QVERIFY(s.desktop.boxes[0].text.startsWith("The report could not be saved:\r\n"));

    // Closed, it opens again from the Status window; the next run takes it away.
    quote->close();
    QVERIFY(!quote->isVisible());
    QTest::mouseClick(status->cmdQuote, Qt::LeftButton);
    QVERIFY(quote->isVisible());
    QPointer<shell::frmQuote> old = quote;
    s.Select(s.main->File1, {"a.dxf"});
    s.desktop.answers = {true, true};
    s.main->Command1->click();
    QVERIFY(old.isNull());
    QVERIFY(status->cmdQuote->isHidden());
  }

  void AboutTextIsBuiltOnceAndAgainAfterItsCloseBox() {
    Session s;
    const QString text = QStringLiteral(
        "Version#: 1.3.4 -  Build June 17, 2009\n\nVerbadraft is a tool for professional "
        "translators that extracts text from DXF files so that it can be easily translated "
        "offline using any CAT tool (Trados, SDLX, Wordfast, DejaVu, etc.) and re-joined again "
        "to produce a translated DXF working file. It supports Unicode encoding to translate in "
        "any language.\n\n");
    s.main->mnuAbout->trigger();
    shell::frmAbout* about = s.main->existingAbout();
    QCOMPARE(about->windowTitle(), QStringLiteral("About Verbadraft"));
    QCOMPARE(about->txtAbout->toPlainText(), text);
    QTest::mouseClick(about->Command4, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    s.main->mnuAbout->trigger();
    QCOMPARE(s.main->existingAbout(), about);
    QCOMPARE(about->txtAbout->toPlainText(), text);

    QTest::mouseClick(about->Label3, Qt::LeftButton);
    QTest::mouseClick(about->Label1, Qt::LeftButton);
    s.main->mnuSupport->trigger();
    QCOMPARE(s.desktop.opened,
             (std::vector<QUrl>{QUrl(VERBADRAFT_HOME_URL), QUrl(VERBADRAFT_SUPPORT_URL),
                                QUrl(VERBADRAFT_SUPPORT_URL)}));
    QVERIFY(about->isVisible());

    QPointer<shell::frmAbout> old = about;
    about->close();
    QTRY_VERIFY(old.isNull());
    s.main->mnuAbout->trigger();
    QCOMPARE(s.main->existingAbout()->txtAbout->toPlainText(), text);
  }

  void DocumentationBesideTheProgramOrInstalled() {
    Session s;
    s.main->mnuDoc->trigger();  // no manual anywhere: the box says where it was looked for
    QVERIFY(s.desktop.opened.empty());
    QCOMPARE(s.desktop.texts(),
             QStringList{
                 "The documentation could not be opened:\r\n" + s.inst.program +
                 "/Verbadraft.pdf\r\nThe file does not exist, nor does " +
                 QDir::cleanPath(s.inst.program + "/" VERBADRAFT_INSTALLED_DOC "/Verbadraft.pdf") +
                 "."});

    const QString installed = s.inst.Make(std::string("program/") + VERBADRAFT_INSTALLED_DOC);
    WriteBytes(installed.toStdString() + "/Verbadraft.pdf", "%PDF");
    s.main->mnuDoc->trigger();
    WriteBytes(s.inst.program.toStdString() + "/Verbadraft.pdf", "%PDF");
    s.main->mnuDoc->trigger();
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});
    QCOMPARE(s.desktop.opened,
             (std::vector<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(installed + "/Verbadraft.pdf")),
                                QUrl::fromLocalFile(s.inst.program + "/Verbadraft.pdf")}));
  }

  void WordHandOffCopiesAndOpensInListOrder() {
    Session s({});
    WriteBytes(s.Path("b-trans1.txt"), std::string("\xFF\xFE"
                                                   "b\0",
                                                   4));
    WriteBytes(s.Path("a-trans1.txt"), std::string("\xFF\xFE"
                                                   "a\0",
                                                   4));
    WriteBytes(s.Path("a-trans1.doc"), "an earlier copy");
    s.main->RefreshRight();
    s.Select(s.main->File2, {"b-trans1.txt", "a-trans1.txt"});
    QTest::mouseClick(s.main->cmdOpen, Qt::LeftButton);
    QCOMPARE(
        s.desktop.texts(),
        QStringList({"Please note that a .doc (MS-Word) copy of your file(s) will be created.\r\n"
                     "When you finish the translation, you would need to save it\r\n"
                     "in Unicode text format again overwritting the original text file."}));
    QCOMPARE(ReadBytes(s.Path("a-trans1.doc")), ReadBytes(s.Path("a-trans1.txt")));
    QCOMPARE(ReadBytes(s.Path("b-trans1.doc")), ReadBytes(s.Path("b-trans1.txt")));
    QCOMPARE(ReadBytes(s.Path("a-trans1.txt")), std::string("\xFF\xFE"
                                                            "a\0",
                                                            4));
    QCOMPARE(
        s.desktop.opened,
        (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(s.Path("a-trans1.doc"))),
                           QUrl::fromLocalFile(QString::fromStdString(s.Path("b-trans1.doc")))}));
  }

  void NamesThatAreNotUtf8GoThroughTheWindowAsTheyAre() {
#ifdef _WIN32
    QSKIP("Windows gives every name as UTF-16");
#endif
    Session s({"\xE9tage.dxf"});
    s.Select(s.main->File1, {"\xEF\xBF\xBDtage.dxf"});
    Press(*s.main, "Command1");
    QVERIFY(std::filesystem::exists(s.Path("\xE9tage-trans1.txt")));
    QVERIFY(s.Log().contains(QString::fromUtf8("\xEF\xBF\xBDtage-trans2.txt - Keep")));
    s.Select(s.main->File2, {"\xEF\xBF\xBDtage-trans1.txt"});
    s.main->cmdOpen->click();
    QVERIFY(std::filesystem::exists(s.Path("\xE9tage-trans1.doc")));
    QCOMPARE(s.desktop.opened.size(), std::size_t{1});
    QVERIFY(s.desktop.opened[0].toEncoded().endsWith("/plans/%E9tage-trans1.doc"));
  }

  void WordHandOffReportsACopyItCannotMakeAndGoesOn() {
    Session s({});
    WriteBytes(s.Path("a-trans1.txt"), "a");
    WriteBytes(s.Path("b-trans1.txt"), "b");
    std::filesystem::create_directory(s.Path("a-trans1.doc"));  // in the copy's way
    s.main->RefreshRight();
    s.Select(s.main->File2, {"a-trans1.txt", "b-trans1.txt"});
    s.main->cmdOpen->click();
    QCOMPARE(s.desktop.boxes.size(), std::size_t{2});
    QVERIFY(s.desktop.boxes[1].text.startsWith("The .doc copy of this file could not be made:\r\n" +
                                               QString::fromStdString(s.Path("a-trans1.doc"))));
    QCOMPARE(
        s.desktop.opened,
        (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(s.Path("b-trans1.doc")))}));
  }

  void WordHandOffLeavesXliffToTheCatTool() {
    Session s({});
    WriteBytes(s.Path("a-trans1.xlf"), "<xliff/>");
    WriteBytes(s.Path("b-trans1.txt"), std::string("\xFF\xFE"
                                                   "b\0",
                                                   4));
    s.main->RefreshRight();
    s.Select(s.main->File2, {"a-trans1.xlf", "b-trans1.txt"});
    QTest::mouseClick(s.main->cmdOpen, Qt::LeftButton);
    QCOMPARE(s.desktop.texts().size(), 2);
    QVERIFY(
        s.desktop.texts()[0].startsWith("a-trans1.xlf\r\nAn XLIFF file is opened in a CAT tool"));
    QVERIFY(!std::filesystem::exists(s.Path("a-trans1.doc")));
    QCOMPARE(
        s.desktop.opened,
        (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(s.Path("b-trans1.doc")))}));
  }

  void WordHandOffWithNothingSelected() {
    Session s({});
    WriteBytes(s.Path("a-trans1.txt"), "a");
    s.main->RefreshRight();
    s.main->status()->ShowWindow();
    s.main->cmdOpen->click();
    QCOMPARE(s.desktop.boxes.size(), std::size_t{2});
    QCOMPARE(s.desktop.boxes[1].text,
             QStringLiteral("Please select at least one file from the right-hand file list."));
    QVERIFY(!s.main->status()->isVisible());
    QVERIFY(!std::filesystem::exists(s.Path("a-trans1.doc")));
    QVERIFY(s.desktop.opened.empty());
  }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
