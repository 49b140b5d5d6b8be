// The pane rules of the main window on temporary folders: wildcards, the folder tree, refresh,
// "< Same Path", the drive box and the font box.
#include <QTest>

#include "shell/wildcard.h"
#include "shell_fixture.h"

using namespace verbadraft;
using namespace verbadraft::testing;

namespace {

// Writes "x" into each named file, joining folder and name with "/".
void Touch(const QString& folder, std::initializer_list<const char*> names) {
  for (const char* name : names) WriteBytes(folder.toStdString() + "/" + name, "x");
}

}  // namespace

// Each private slot is a test, and a _data slot fills the table for the slot of the same name.
class PanesTest : public QObject {
  Q_OBJECT
 private slots:
  // Matching ignores case, the pattern must cover the whole name, and a list is split on ";" with
  // blanks trimmed: "*.dxf ; *.txt " gives "*.dxf" and "*.txt". An empty list, or only separators,
  // matches every name.
  void Wildcards_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<bool>("matches");
    QTest::newRow("case of letters ignored") << "floor.dxf"
                                             << "*.DXF" << true;
    QTest::newRow("other extension") << "floor.dwg"
                                     << "*.DXF" << false;
    QTest::newRow("star in the middle") << "floor-trans1.txt"
                                        << "*-trans1.txt" << true;
    QTest::newRow("star must match the whole name") << "floor-trans1.txt.bak"
                                                    << "*-trans1.txt" << false;
    QTest::newRow("question mark is one character") << "a1.dxf"
                                                    << "a?.dxf" << true;
    QTest::newRow("question mark needs a character") << "a.dxf"
                                                     << "a?.dxf" << false;
    QTest::newRow("second of two patterns") << "notes.txt"
                                            << "*.dxf;*.txt" << true;
    QTest::newRow("blanks around patterns") << "notes.txt"
                                            << "*.dxf ; *.txt " << true;
    QTest::newRow("neither pattern") << "notes.doc"
                                     << "*.dxf;*.txt" << false;
    // The star must not stop at the first "-": in "a-b-trans1.txt" it has to reach past "a-b" for
    // "-trans1" to follow.
    QTest::newRow("backtracking star") << "a-b-trans1.txt"
                                       << "*-trans1*" << true;
    // Case is folded for Cyrillic letters too, not only for Latin ones.
    QTest::newRow("non-Latin letters, any case") << "ПЛАН.dxf"
                                                 << "план*" << true;
    QTest::newRow("empty pattern lists everything") << "any.name"
                                                    << "" << true;
    QTest::newRow("only separators lists everything") << "any.name"
                                                      << " ; " << true;
  }
  void Wildcards() {
    QFETCH(QString, name);
    QFETCH(QString, patterns);
    QFETCH(bool, matches);
    QCOMPARE(shell::MatchesWildcard(name, patterns), matches);
  }

  void ListFollowsFolderWildcardAndRefresh() {
    Installation inst;
    const QString plans = inst.Make("plans");
    inst.Make("plans/sub");
    // The list sorts without regard to case and leaves out the hidden file, the subfolder and
    // names the pattern rejects.
    Touch(plans, {"b.DXF", "a.dxf", "C.dxf", "notes.txt", "plan.dwg", ".hidden.dxf"});
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->Dir1->setFolder(plans);
    QCOMPARE(main->File1->folder(), plans);
    QCOMPARE(main->File1->names(), QStringList({"a.dxf", "b.DXF", "C.dxf"}));

    // Every edit re-filters: two patterns, then one character less.
    main->Text1->clear();
    // keyClicks types one key at a time, so the list is filtered again after each key.
    QTest::keyClicks(main->Text1, "*.dxf;*.txt");
    QCOMPARE(main->File1->names(), QStringList({"a.dxf", "b.DXF", "C.dxf", "notes.txt"}));
    // Backspace leaves "*.dxf;*.tx", which matches no .txt name.
    QTest::keyClick(main->Text1, Qt::Key_Backspace);
    QCOMPARE(main->File1->names(), QStringList({"a.dxf", "b.DXF", "C.dxf"}));

    // Refresh List shows files made meanwhile and keeps the selection of those still there.
    main->File1->item(1)->setSelected(true);
    Touch(plans, {"aa.dxf"});
    // A file made on disk does not show up until Refresh List is pressed.
    QCOMPARE(main->File1->count(), 3);
    QTest::mouseClick(main->Command3, Qt::LeftButton);
    QCOMPARE(main->File1->names(), QStringList({"a.dxf", "aa.dxf", "b.DXF", "C.dxf"}));
    QCOMPARE(main->LeftSelection().names, std::vector<std::string>{"b.DXF"});

    // Opening a subfolder in the tree moves the list there.
    auto items = main->Dir1->findItems("sub", Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // The tree's activation signal is emitted directly, just as a double-click would.
    emit main->Dir1->itemActivated(items[0]);
    QCOMPARE(main->File1->folder(), plans + "/sub");
    QCOMPARE(main->File1->count(), 0);
  }

  void NamesThatAreNotUtf8AreShownButSelectedAsTheyAre() {
#ifdef _WIN32
    QSKIP("Windows gives every name as UTF-16");
#endif
    Installation inst;
    const QString plans = inst.Make("plans");
    Touch(plans, {"\xE9tage.dxf", "a.dxf"});
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->Dir1->setFolder(plans);
    // The byte 0xE9 is shown as U+FFFD and sorts after a.dxf, but the selection hands back the raw
    // bytes.
    QCOMPARE(main->File1->names(), QStringList({"a.dxf", QString::fromUtf8("\uFFFDtage.dxf")}));
    main->File1->item(1)->setSelected(true);
    QTest::mouseClick(main->Command3, Qt::LeftButton);  // the selection outlives a refresh
    QCOMPARE(main->LeftSelection().names, std::vector<std::string>{"\xE9tage.dxf"});
  }

  void SelectionIsTakenInListOrder() {
    Installation inst;
    const QString plans = inst.Make("plans");
    Touch(plans, {"a.dxf", "b.dxf", "c.dxf", "d.dxf"});
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->Dir1->setFolder(plans);
    main->File1->show();
    // Clicks land on each item's centre in the viewport, so selection goes through the list's own
    // mouse handling.
    auto click = [&](int row, Qt::KeyboardModifiers keys) {
      QRect r = main->File1->visualItemRect(main->File1->item(row));
      QTest::mouseClick(main->File1->viewport(), Qt::LeftButton, keys, r.center());
    };
    // Clicked d, a, c, the selection still comes back a, c, d; a shift-click from b to d then
    // replaces it with b to d.
    click(3, Qt::NoModifier);
    click(0, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    const FileSelection left = main->LeftSelection();
    QCOMPARE(QString::fromStdString(left.folder), plans);
    QCOMPARE(left.names, (std::vector<std::string>{"a.dxf", "c.dxf", "d.dxf"}));
    click(1, Qt::NoModifier);
    click(3, Qt::ShiftModifier);
    QCOMPARE(main->LeftSelection().names, (std::vector<std::string>{"b.dxf", "c.dxf", "d.dxf"}));
    QVERIFY(main->RightSelection().names.empty());
  }

  // Refresh climbs from the deleted old/older to plans, the nearest folder above that still
  // exists.
  void DeletedFolderGivesWayToTheNearestOneAbove() {
    Installation inst;
    const QString plans = inst.Make("plans");
    inst.Make("plans/old/older");
    Touch(plans, {"a.dxf"});
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->Dir1->setFolder(plans + "/old/older");
    std::filesystem::remove_all((plans + "/old").toStdString());
    QTest::mouseClick(main->Command3, Qt::LeftButton);
    QCOMPARE(main->Dir1->folder(), plans);
    QCOMPARE(main->File1->names(), QStringList({"a.dxf"}));
  }

  // Command5 gives the right pane the left pane's drive and folder without any message box.
  void SamePathMovesTheRightPaneToTheLeftOne() {
    Installation inst;
    const QString left = inst.Make("left");
    Touch(left, {"x-trans1.txt"});
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->Dir1->setFolder(left);
    main->Drive1->setCurrentText(main->Drive1->itemText(0));
    QTest::mouseClick(main->Command5, Qt::LeftButton);
    QCOMPARE(main->Drive2->drive(), main->Drive1->drive());
    QCOMPARE(main->Dir2->folder(), left);
    QCOMPARE(main->File2->names(), QStringList({"x-trans1.txt"}));
    QVERIFY(desktop.boxes.empty());

    // A left folder deleted meanwhile: both panes end on the nearest folder still there.
    main->Dir1->setFolder(inst.Make("left/gone"));
    std::filesystem::remove_all((left + "/gone").toStdString());
    QTest::mouseClick(main->Command5, Qt::LeftButton);
    QCOMPARE(main->Dir1->folder(), left);
    QCOMPARE(main->Dir2->folder(), left);
  }

  // An unreadable drive shows one plain message titled Verbadraft; the drive box keeps the new
  // value, while the folder and list stay as they were.
  void DriveThatCannotBeReadLeavesThePaneAsItWas() {
    Installation inst;
    const QString plans = inst.Make("plans");
    Touch(plans, {"a.dxf"});
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->Dir1->setFolder(plans);
    const QString missing = inst.program + "/no-such-volume";
    main->Drive1->setDrive(missing);
    QCOMPARE(desktop.texts(), QStringList({"Drive not ready, please try another drive"}));
    QCOMPARE(desktop.boxes[0].title, QStringLiteral("Verbadraft"));
    QVERIFY(!desktop.boxes[0].question);
    QCOMPARE(main->Drive1->drive(), missing);
    QCOMPARE(main->Dir1->folder(), plans);
    QCOMPARE(main->File1->names(), QStringList({"a.dxf"}));
  }

  // Each row pairs a check box with the line edit it enables.
  void FontBoxesFollowTheirCheckBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("font codes") << "chkFont"
                                << "txtFont";
    QTest::newRow("text styles") << "chkStyleFont"
                                 << "txtStyleFont";
  }
  // The edit starts disabled; ticking enables and focuses it, and unticking disables it but keeps
  // what was typed.
  void FontBoxesFollowTheirCheckBoxes() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    Installation inst;
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->show();
    // The window must be active, or hasFocus is false even on the focused edit.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    auto* check = main->findChild<QCheckBox*>(box);
    auto* edit = main->findChild<QLineEdit*>(text);
    QVERIFY(check && edit);
    QVERIFY(!edit->isEnabled());
    Tick(check);
    QVERIFY(edit->isEnabled());
    QVERIFY(edit->hasFocus());
    QTest::keyClicks(edit, "SimSun");
    Tick(check);
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->text(), QStringLiteral("SimSun"));
    Tick(check);
    QVERIFY(edit->isEnabled());
    QVERIFY(edit->hasFocus());
  }
};

QTEST_MAIN(PanesTest)
#include "panes_test.moc"
