// The main window as the user drives it: the round trip from its buttons and menus, what it
// says when nothing is selected, its questions, its size, and the runs it starts.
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
#include "support/decimal_comma.h"

using namespace verbadraft;
using namespace verbadraft::testing;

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

  // The window runs under the user's locale: a German one reads and writes "0,7" in the C
  // library. The fitted drawing and its check report are the same bytes as under the C locale.
  void RebuildUnderADecimalCommaLocale() {
    Session s;
    s.Select(s.main->File1, {"floor.dxf"});
    s.main->Command1->click();
    std::string trans1 = ReadUtf16(s.Path("floor-trans1.txt"));
    trans1.replace(trans1.find("Hello world"), 11, "Hallo Weltall");
    WriteUtf16(s.Path("floor-trans1.txt"), trans1);
    s.Select(s.main->File2, {"floor-trans1.txt"});
    s.main->Command2->click();
    const std::string drawing = ReadBytes(s.Path("floor-trans.dxf"));
    const std::string report = ReadBytes(s.Path("floor-trans-check.csv"));
    QVERIFY2(report.find(",narrowed,") != std::string::npos, report.c_str());
    std::filesystem::remove(s.Path("floor-trans.dxf"));
    std::filesystem::remove(s.Path("floor-trans-check.csv"));
    {
      DecimalCommaLocale german;
      QVERIFY2(german.taken(), "no de_DE.UTF-8 locale could be made (Debian's locales)");
      s.main->Command2->click();
    }
    QVERIFY(ReadBytes(s.Path("floor-trans.dxf")) == drawing);
    QVERIFY(ReadBytes(s.Path("floor-trans-check.csv")) == report);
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
                            "The translation file holds translations: it is first kept as ") +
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
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
