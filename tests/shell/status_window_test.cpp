// The Status window of a run: its log, its size, the batch summary, Cancel, and when it
// closes.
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
#include "shell/setup_dialog.h"
#include "shell/twips.h"
#include "shell_fixture.h"

using namespace verbadraft;
using namespace verbadraft::testing;

class StatusWindowTest : public QObject {
  Q_OBJECT

 private slots:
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
    // While the box is up, and after it, the bar reads the run's summary.
    QString bar_at_box;
    s.desktop.on_box = [&](const shell::BoxRequest&) {
      bar_at_box = s.main->status()->progress->text();
    };
    Press(*s.main, "Command1");
    QCOMPARE(bar_at_box, QStringLiteral("2 drawings: 1 extracted, 1 failed"));
    QVERIFY(s.main->status()->progress->isVisibleTo(s.main->status()));
    QCOMPARE(s.main->status()->progress->text(), bar_at_box);
    QCOMPARE(s.main->status()->progress->value(), s.main->status()->progress->maximum());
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
    QString bar_at_question;
    // At b's overwrite question the user presses Cancel: b is not done, nor are c and d.
    s.desktop.on_box = [&](const shell::BoxRequest&) {
      bar_shown = s.main->status()->progress->isVisibleTo(s.main->status());
      bar_at_question = s.main->status()->progress->text();
      QTest::mouseClick(s.main->status()->cmdCancel, Qt::LeftButton);
    };
    Press(*s.main, "Command1");
    QVERIFY(bar_shown);
    // The question comes once b's new pair is ready, and the bar says so.
    QCOMPARE(bar_at_question, QStringLiteral("File 2 of 4: 100%"));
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
    QCOMPARE(s.main->status()->progress->text(),
             QStringLiteral("4 drawings: 1 extracted, 3 not done (cancelled)"));
    // A run of one drawing ends on its summary too.
    s.desktop.on_box = nullptr;
    s.Select(s.main->File1, {"d.dxf"});
    Press(*s.main, "Command1");
    QCOMPARE(s.main->status()->progress->text(), QStringLiteral("1 drawing: 1 extracted"));
    QVERIFY(!s.main->status()->Command4->isHidden());
    QCOMPARE(s.desktop.boxes.size(), std::size_t{1});  // the question only
  }

  // Re-extraction over translated XLIFF files: each drawing's log line names what it carried
  // over from its .previous file, and the bar's summary counts them for the batch.
  void ReExtractionCountsTheUnitsCarriedOver() {
    Session s({"a.dxf", "b.dxf"});
    s.main->mnuOptions->trigger();
    s.main->setup()->optXliff->setChecked(true);
    QTest::keyClick(s.main->setup(), Qt::Key_Return);
    s.Select(s.main->File1, {"a.dxf", "b.dxf"});
    Press(*s.main, "Command1");
    QCOMPARE(s.main->status()->progress->text(), QStringLiteral("2 drawings: 2 extracted"));
    for (const char* name : {"a-trans1.xlf", "b-trans1.xlf"}) {
      std::string xlf = ReadBytes(s.Path(name));
      for (const auto& [source, target] :
           {std::pair<std::string, std::string>{"Hello world", "Hallo Welt"},
            {"Second line", "Zweite Zeile"}}) {
        const std::size_t at = xlf.find("<source>" + source + "</source>");
        QVERIFY(at != std::string::npos);
        xlf.insert(at + source.size() + 17, "<target>" + target + "</target>");
      }
      WriteBytes(s.Path(name), xlf);
    }
    // b revised: its paragraph text changed, a fuzzy match of the earlier one.
    WriteBytes(s.Path("b.dxf"), Drawing("Hello world", "Second line two"));
    Press(*s.main, "Command1");  // Yes to both overwrite questions
    QVERIFY(s.Log().contains("2 of 2 units carried over (2 exact, 0 fuzzy) from " +
                             QString::fromStdString(s.Path("a-trans1.previous.xlf"))));
    QVERIFY(s.Log().contains("2 of 2 units carried over (1 exact, 1 fuzzy) from " +
                             QString::fromStdString(s.Path("b-trans1.previous.xlf"))));
    const QString summary =
        QStringLiteral("2 drawings: 2 extracted, 4 units carried over (3 exact, 1 fuzzy)");
    QCOMPARE(s.main->status()->progress->text(), summary);
    QVERIFY(s.Log().endsWith(summary + "\r\n"));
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
};

QTEST_MAIN(StatusWindowTest)
#include "status_window_test.moc"
