// "last.txt" and the Options dialog, driven through the real windows.
#include "shell/settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "shell/config.h"
#include "shell_fixture.h"

using namespace verbadraft;
using namespace verbadraft::testing;

namespace {

// Reads last.txt from the program folder as raw bytes, so the CRLF ends and the single spaces
// around each number are compared exactly; for a program that is not installed and can write its
// folder, the file lives there (see InstalledOrReadOnlyProgramUsesConfigFolder).
std::string LastTxt(const Installation& inst) {
  return ReadBytes(inst.program.toStdString() + "/last.txt");
}

// Writes the settings before Start, since the main window reads last.txt while it is being
// constructed.
void WriteLastTxt(const Installation& inst, const std::string& bytes) {
  WriteBytes(inst.program.toStdString() + "/last.txt", bytes);
}

// Lines 9 to 15: other options' defaults, the main window's line (empty for the designed size),
// the copy-source box and the repetition weight.
std::string Tail(bool copy_source = false, int weight = 30, const std::string& window = "") {
  // Tail() gives " 1 \r\n 70 \r\n\r\n\r\n\r\n 0 \r\n 30 \r\n": fitting on (9), minimum 70 (10),
  // empty source and target languages (11, 12), no window line (13), copy-source off (14), weight
  // 30 (15).
  return " 1 \r\n 70 \r\n\r\n\r\n" + window + "\r\n" + (copy_source ? " 1 " : " 0 ") + "\r\n " +
         std::to_string(weight) + " \r\n";
}

// The window's line as the window is now: its size, and its place once it has been shown.
std::string WindowLine(const shell::Main& main) {
  // For a 1300x940 window shown at 20,30 this gives "1300x940+20+30"; for one never shown, only
  // "1300x940".
  QString line = QStringLiteral("%1x%2").arg(main.width()).arg(main.height());
  if (main.isVisible()) line += QStringLiteral("+%1+%2").arg(main.x()).arg(main.y());
  return line.toStdString();
}

}  // namespace

// Each test builds its own Installation and FakeDesktop, so last.txt holds only what that test
// writes, or nothing.
class SettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void FirstStartCreatesDefaultsAndOpensOnProgramFolder() {
    Installation inst;
    FakeDesktop desktop;
    // No save is called: starting without a last.txt must write the defaults at once.
    auto main = inst.Start(desktop);
    const std::string p = inst.program.toStdString();
    QCOMPARE(LastTxt(inst),
             p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n" + Tail());
    QCOMPARE(main->setup()->spnWeight->value(), 30);
    QCOMPARE(main->Dir1->folder(), inst.program);
    QCOMPARE(main->Dir2->folder(), inst.program);
    QCOMPARE(main->setup()->chkNumbers->checkState(), Qt::Checked);
    QCOMPARE(main->setup()->chkOtros->checkState(), Qt::Unchecked);
    QCOMPARE(main->setup()->chkAnnotations->checkState(), Qt::Checked);
    QCOMPARE(main->sCodePage, 65001u);
    QCOMPARE(main->windowTitle(),
             QStringLiteral("Verbadraft - Translate CAD drawings with your favorite CAT / TM"));
    // A first start shows no message box at all.
    QVERIFY(desktop.boxes.empty());
  }

  void SavedFileIsReadWholeAndRewrittenWhole() {
    Installation inst;
    const QString left = inst.Make("Jobs/Smith, J  rev B");  // comma and spaces belong to it
    // The folder names reach the file as UTF-8 bytes and must come back unchanged.
    const QString right = inst.Make("Проекты/東京");
    WriteLastTxt(inst, left.toStdString() + "\r\n" + right.toStdString() +
                           "\r\n0\r\n   1   \r\n 2 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 55 \r\n" +
                           "\r\n\r\n\r\n 1 \r\n45\r\nsixteenth line\r\n");
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    QCOMPARE(main->Dir1->folder(), left);
    QCOMPARE(main->Dir2->folder(), right);
    QCOMPARE(main->setup()->chkNumbers->checkState(), Qt::Unchecked);
    QCOMPARE(main->setup()->chkMTEXT->checkState(), Qt::Checked);
    // A stored 2 puts the three-state DTEXT box in its partial state.
    QCOMPARE(main->setup()->chkDTEXT->checkState(), Qt::PartiallyChecked);
    QCOMPARE(main->setup()->chkOtros->checkState(), Qt::Checked);
    QCOMPARE(main->setup()->chkAnnotations->checkState(), Qt::Unchecked);
    QVERIFY(!main->setup()->chkFit->isChecked());
    QCOMPARE(main->setup()->spnFitMin->value(), 55);
    QVERIFY(main->setup()->chkCopySource->isChecked());
    QCOMPARE(main->setup()->spnWeight->value(), 45);
    // Guardar writes the file straight away.
    main->Guardar();
    // The translation-file line and the weight are written back as they were read.
    QCOMPARE(LastTxt(inst),
             left.toStdString() + "\r\n" + right.toStdString() +
                 "\r\n 0 \r\n 1 \r\n 2 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 55 \r\n\r\n\r\n" +
                 WindowLine(*main) + "\r\n 1 \r\n 45 \r\n");
  }

  void LanguagesAreKeptAndGoToTheXliffExtraction() {
    Installation inst;
    const std::string p = inst.program.toStdString();
    // Lines 9 and 10 belong to the fitting options and are written back as they were.
    WriteLastTxt(
        inst,
        p + "\r\n" + p +
            "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n 85 \r\nru\r\nnot a tag\r\n");
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    shell::frmSetup* setup = main->setup();
    QCOMPARE(setup->SourceLanguage(), QStringLiteral("ru"));
    // A stored target that is not a tag is read as no target at all.
    QCOMPARE(setup->TargetLanguage(), QString());
    main->mnuOptions->trigger();
    setup->cboTarget->setEditText(QStringLiteral("en-GB"));
    setup->cboSource->setCurrentIndex(0);  // "from the drawing"
    QCOMPARE(setup->cboSource->currentText(), QStringLiteral("from the drawing"));
    // Taken before the click, because Command4 applies, saves and hides the dialog.
    const std::string window = WindowLine(*main);
    QTest::mouseClick(setup->Command4, Qt::LeftButton);
    QCOMPARE(LastTxt(inst), p + "\r\n" + p +
                                "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n 85 "
                                "\r\n\r\nen-GB\r\n" +
                                window + "\r\n 0 \r\n 30 \r\n");

    // The XLIFF extraction writes them; a source from the drawing is its own language.
    WriteBytes(p + "/floor.dxf", Drawing());
    // RefreshLeft makes the newly written drawing appear in the left list so that it can be
    // selected.
    main->Dir1->setFolder(inst.program);
    main->RefreshLeft();
    main->File1->findItems("floor.dxf", Qt::MatchExactly)[0]->setSelected(true);
    main->ExtractText();
    const std::string xml = ReadBytes(p + "/floor-trans1.xlf");
    QVERIFY(xml.find("target-language=\"en-GB\"") != std::string::npos);
    // An empty source must leave the attribute out rather than write it empty.
    QVERIFY(xml.find("source-language=\"\"") == std::string::npos);

    // The boxes show tags with their names, in the list and once taken.
    QCOMPARE(setup->cboTarget->currentText(),
             QStringLiteral("English (United Kingdom) \u2014 en-GB"));
    // Greater than 0 means the entry was found, and it is not the box's first entry.
    QVERIFY(setup->cboTarget->findText(QStringLiteral("German (Germany) \u2014 de-DE")) > 0);

    // A language name or a tag typed wrong is refused with the form a tag takes: the dialog
    // stays open on it and nothing is saved until it is put right.
    for (const char* typed : {"English please", "de_DE"}) {
      main->mnuOptions->trigger();
      setup->cboTarget->setEditText(QString::fromLatin1(typed));
      // Taken before the click, so the test can show that the refused Apply writes nothing.
      const std::string before = LastTxt(inst);
      const auto boxes = desktop.boxes.size();
      QTest::mouseClick(setup->Command4, Qt::LeftButton);
      // Each refused Apply raises exactly one box.
      QCOMPARE(desktop.boxes.size(), boxes + 1);
      QVERIFY2(desktop.boxes.back().text.contains(QStringLiteral("is not a language tag")),
               qPrintable(desktop.boxes.back().text));
      QVERIFY(desktop.boxes.back().text.contains(QStringLiteral("de-DE, zh-Hans, sr-Latn-RS")));
      QVERIFY(setup->isVisible());
      QCOMPARE(LastTxt(inst), before);
    }
    // The last box is the one for "de_DE", and it suggests the hyphenated form.
    QVERIFY(desktop.boxes.back().text.contains(QStringLiteral("(give de-DE)")));
    // A tag in lower case is accepted and taken in its canonical casing, sr-Latn-RS.
    setup->cboTarget->setEditText(QStringLiteral("sr-latn-rs"));
    QTest::mouseClick(setup->Command4, Qt::LeftButton);
    QVERIFY(!setup->isVisible());
    QCOMPARE(setup->TargetLanguage(), QStringLiteral("sr-Latn-RS"));
    QCOMPARE(setup->cboTarget->currentText(),
             QStringLiteral("Serbian (Latin, Serbia) \u2014 sr-Latn-RS"));
    QVERIFY(LastTxt(inst).find("\r\nsr-Latn-RS\r\n") != std::string::npos);

    // Cancel puts back what the dialog was shown with.
    main->mnuOptions->trigger();
    // The dialog was shown with an empty source, and Cancel must bring that back.
    setup->cboSource->setEditText(QStringLiteral("de-DE"));
    QTest::mouseClick(setup->cmdCancel, Qt::LeftButton);
    QCOMPARE(setup->SourceLanguage(), QString());
  }

  void DamagedValuesFallBack_data() {
    QTest::addColumn<QByteArray>("file");
    // Dir1 | Dir2 | five box states | translation file | fitting and its minimum | repetition
    // weight
    QTest::addColumn<QString>("expected");
    // For example, "home|home|11101|0|1/70|30" means both panes on home, boxes 1,1,1,0,1,
    // translation file 0, fitting on with minimum 70, and weight 30. An empty file leaves every
    // value at its default, with both panes on the program folder.
    QTest::newRow("empty file") << QByteArray() << "program|program|11101|0|1/70|30";
    // "@" becomes the home folder's path; with only the two folder lines, everything else takes
    // its default.
    QTest::newRow("two lines only") << QByteArray("@\r\n@\r\n") << "home|home|11101|0|1/70|30";
    QTest::newRow("states out of range or not numbers")
        << QByteArray("@\r\n@\r\n 3 \r\n x \r\n-1\r\n\r\n 2 \r\n 3 \r\n x \r\n 101 \r\n")
        << "home|home|11101|0|1/70|30";
    QTest::newRow("folders gone, LF line ends, six lines")
        << QByteArray("/no/such/folder\n/no/such/other\n 0 \n 0 \n 0 \n 1 \n")
        << "program|program|00011|0|1/70|30";
    QTest::newRow("no minimum: fitting off, its minimum the default")
        << QByteArray("@\r\n@\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n")
        << "home|home|11101|0|0/70|30";
    QTest::newRow("weight above 100")
        << QByteArray("@\r\n@\r\n1\r\n1\r\n1\r\n0\r\n0\r\n1\r\n\r\n\r\n\r\n\r\n\r\n\r\n 150 \r\n")
        << "home|home|11101|0|1/70|30";
    // Unlike 150, a weight of 0 is kept as it is.
    QTest::newRow("no weight, a weight of 0")
        << QByteArray("@\r\n@\r\n1\r\n1\r\n1\r\n0\r\n0\r\n1\r\n\r\n\r\n\r\n\r\n\r\n\r\n 0 \r\n")
        << "home|home|11101|0|1/70|0";
  }

  void DamagedValuesFallBack() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    Installation inst;
    const QString home = inst.Make("home");
    // The home path is put in before writing, so the file holds the real path bytes.
    file.replace("@", home.toUtf8());
    WriteLastTxt(inst, file.toStdString());
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    // The two known folders are mapped to short words, so the expected strings do not depend on
    // the temporary path.
    auto name = [&](const QString& folder) {
      return folder == home           ? QStringLiteral("home")
             : folder == inst.program ? QStringLiteral("program")
                                      : folder;
    };
    QString states;
    for (QCheckBox* box :
         {main->setup()->chkNumbers, main->setup()->chkMTEXT, main->setup()->chkDTEXT,
          main->setup()->chkOtros, main->setup()->chkAnnotations})
      states += QString::number(shell::StateNumber(box->checkState()));
    const int translation_file = main->setup()->TranslationFile();
    const QString fit = QString::number(main->setup()->chkFit->isChecked() ? 1 : 0) + "/" +
                        QString::number(main->setup()->spnFitMin->value());
    QCOMPARE(name(main->Dir1->folder()) + "|" + name(main->Dir2->folder()) + "|" + states + "|" +
                 QString::number(translation_file) + "|" + fit + "|" +
                 QString::number(main->setup()->spnWeight->value()),
             expected);
  }

  // Line 13 at the start, on two screens side by side (see main): 1600x1000 at the left and
  // 1280x1024 right of it. "D" stands for the designed size, "C" for the place that centres it
  // on the main screen, where it opens without a place kept.
  void WindowOpensAsItWasLeftWithinItsScreen_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    // An empty line opens the window at its designed size, centred on the left screen.
    QTest::newRow("none") << QByteArray() << "D+C";
    QTest::newRow("no size") << QByteArray("wide") << "D+C";
    // Without a height the size falls back to the designed one; because the expected value has no
    // "+", the place is not compared.
    QTest::newRow("no height") << QByteArray("1200x+5+5") << "D";
    QTest::newRow("size only") << QByteArray("1200x900") << "1200x900";
    QTest::newRow("size and place") << QByteArray(" 1200x900+100+50 ") << "1200x900+100+50";
    // A window smaller than designed is grown to the designed size, and its place is kept.
    QTest::newRow("smaller than designed") << QByteArray("300x200+10+10") << "D+10+10";
    // A window larger than its screen is cut down to the left screen's 1600x1000.
    QTest::newRow("larger than its screen") << QByteArray("3000x2000+0+0") << "1600x1000+0+0";
    // The right screen spans x 1600 to 2880 and y 0 to 1024. The width of 1400 is cut to 1280, so
    // x becomes 1600, and y+950 would end at 1150, so y moves to 1024-950=74.
    QTest::newRow("on the second screen, running off it")
        << QByteArray("1400x950+2000+200") << "1280x950+1600+74";
    // The size is kept, and no place is compared for a window that lies on no screen.
    QTest::newRow("on no screen now") << QByteArray("1200x900+-5000+-5000") << "1200x900";
    QTest::newRow("maximized: the place it goes back to")
        << QByteArray("1200x900+100+50 maximized") << "1200x900+100+50";
    QTest::newRow("maximized, no place") << QByteArray("1200x900 maximized") << "1200x900";
    // Any word other than "maximized" makes the whole line be ignored.
    QTest::newRow("another word") << QByteArray("1200x900+100+50 max") << "D+C";
  }

  void WindowOpensAsItWasLeftWithinItsScreen() {
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    Installation inst;
    FakeDesktop desktop;
    // This first start writes the default file, and the test reads the designed size from it
    // before overwriting the file.
    const QSize designed = inst.Start(desktop)->size();
    const std::string p = inst.program.toStdString();
    WriteLastTxt(inst, p + "\r\n" + p +
                           "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 1 \r\n 70 \r\n\r\n\r\n" +
                           line.toStdString() + "\r\n 0 \r\n 30 \r\n");
    auto main = inst.Start(desktop);
    expected.replace("D", QStringLiteral("%1x%2").arg(designed.width()).arg(designed.height()));
    // Integer division: for a designed width of 1000, x is (1600-1000)/2 = 300.
    expected.replace("C", QStringLiteral("%1+%2")
                              .arg((1600 - designed.width()) / 2)
                              .arg((1000 - designed.height()) / 2));
    QString seen = QStringLiteral("%1x%2").arg(main->width()).arg(main->height());
    if (expected.contains('+')) seen += QStringLiteral("+%1+%2").arg(main->x()).arg(main->y());
    QCOMPARE(seen, expected);
  }

  void WindowSizeAndPlaceAreWrittenOnClosing() {
    Installation inst;
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->resize(1300, 940);
    main->move(20, 30);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    // Exit writes the settings as part of closing.
    main->mnuExit->trigger();
    QCOMPARE(main->width(), 1300);
    const std::string p = inst.program.toStdString();
    QCOMPARE(LastTxt(inst), p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n" +
                                Tail(false, 30, "1300x940+20+30"));
    // The next start opens it so.
    auto again = inst.Start(desktop);
    // The saved size and place are applied at construction, before the window is shown.
    QCOMPARE(again->geometry().size(), QSize(1300, 940));
    QCOMPARE(again->pos(), QPoint(20, 30));

    // Maximized, it is kept so, with the size and place it goes back to; it opens maximized
    // and goes back to them.
    again->ShowAsLeft();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    again->showMaximized();
    QTRY_VERIFY(again->isMaximized());
    // A width above 1500 shows the window really filled the 1600-wide left screen; QTRY waits,
    // because maximizing happens asynchronously.
    QTRY_VERIFY(again->width() > 1500);
    again->mnuExit->trigger();
    QCOMPARE(LastTxt(inst), p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n" +
                                Tail(false, 30, "1300x940+20+30 maximized"));
    auto maximized = inst.Start(desktop);
    maximized->ShowAsLeft();
    QTRY_VERIFY(maximized->isMaximized());
    QTRY_VERIFY(maximized->width() > 1500);
    maximized->showNormal();
    QTRY_COMPARE(maximized->geometry().size(), QSize(1300, 940));
    QCOMPARE(maximized->pos(), QPoint(20, 30));
    maximized->mnuExit->trigger();
    // Once the window is normal again, " maximized" is no longer written.
    QCOMPARE(LastTxt(inst), p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n" +
                                Tail(false, 30, "1300x940+20+30"));
  }

  // Line 16, the Options' earlier translations: the files still there, kept in order, put back
  // by Cancel, and written only when there are any.
  void EarlierTranslationsKeptOnLineSixteen() {
    Installation inst;
    const std::string p = inst.program.toStdString();
    WriteBytes(p + "/a-trans1.xlf", "<xliff/>");
    WriteBytes(p + "/b.tmx", "<tmx/>");
    const std::string head = p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n";
    WriteLastTxt(inst,
                 head + Tail() + p + "/b.tmx\t" + p + "/gone.tmx\t" + p + "/a-trans1.xlf\r\n");
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    shell::frmSetup* setup = main->setup();
    const QStringList kept{QString::fromStdString(p + "/b.tmx"),
                           QString::fromStdString(p + "/a-trans1.xlf")};
    QCOMPARE(setup->EarlierFiles(), kept);
    main->mnuOptions->trigger();
    setup->lstEarlier->selectAll();
    QTest::mouseClick(setup->cmdRemoveEarlier, Qt::LeftButton);
    QVERIFY(setup->EarlierFiles().isEmpty());
    // Cancel brings back the list the dialog was shown with, even after every entry was removed.
    QTest::mouseClick(setup->cmdCancel, Qt::LeftButton);
    QCOMPARE(setup->EarlierFiles(), kept);
    main->mnuOptions->trigger();
    QTest::mouseClick(setup->Command4, Qt::LeftButton);
    QVERIFY(LastTxt(inst).find(p + "/b.tmx\t" + p + "/a-trans1.xlf\r\n") != std::string::npos);
    main->mnuOptions->trigger();
    setup->lstEarlier->selectAll();
    QTest::mouseClick(setup->cmdRemoveEarlier, Qt::LeftButton);
    QTest::mouseClick(setup->Command4, Qt::LeftButton);
    // With the list empty, nothing of it is written.
    QVERIFY(LastTxt(inst).find("b.tmx") == std::string::npos);
  }

  void InstalledOrReadOnlyProgramUsesConfigFolder_data() {
    QTest::addColumn<QString>("program");  // under the temporary root
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("beside");
    // Each row gives the folder relative to root, whether the program counts as installed, and
    // whether the settings stay beside the program.
    QTest::newRow("own writable folder") << "program" << false << true;
    QTest::newRow("installed, even where it could write") << "program" << true << false;
    // "program/missing" is never created, so the program's folder cannot be written.
    QTest::newRow("folder that cannot be written") << "program/missing" << false << false;
  }
  void InstalledOrReadOnlyProgramUsesConfigFolder() {
    QFETCH(QString, program);
    QFETCH(bool, installed);
    QFETCH(bool, beside);
    Installation inst;
    const QString folder = QString::fromStdString(inst.root / program.toStdString());
    shell::SettingsPlace place = shell::LocateSettings(folder, installed, inst.config, inst.home);
    QCOMPARE(place.file, (beside ? folder : inst.config) + "/last.txt");
    QCOMPARE(place.default_folder, beside ? folder : inst.home);
  }

  void InstalledProgramKeepsItsSettingsInTheConfigFolder() {
    Installation inst;
    // A PDF in the VERBADRAFT_INSTALLED_DOC folder under the program folder is what makes this
    // start count as installed.
    const QString doc = inst.Make(std::string("program/") + VERBADRAFT_INSTALLED_DOC);
    WriteBytes(doc.toStdString() + "/Verbadraft.pdf", "%PDF");
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    QCOMPARE(main->settingsFile(), inst.config + "/last.txt");
    // An installed program writes nothing into its own folder, and its panes default to home.
    QVERIFY(!std::filesystem::exists(inst.program.toStdString() + "/last.txt"));
    const std::string home = inst.home.toStdString();
    QCOMPARE(ReadBytes(inst.config.toStdString() + "/last.txt"),
             home + "\r\n" + home + "\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n" + Tail());
    QCOMPARE(main->Dir1->folder(), inst.home);
  }

  void ApplyWritesNowCancelAndCloseBoxRestore() {
    Installation inst;
    const QString left = inst.Make("drawings");
    const std::string p = inst.program.toStdString();
    WriteLastTxt(
        inst, p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n");  // Otros on, unlike the default
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    shell::frmSetup* setup = main->setup();
    QVERIFY(!setup->isVisible());

    // Cancel puts back the state the dialog was shown with, not the designed default.
    main->mnuOptions->trigger();
    QVERIFY(setup->isVisible());
    // Each Tick toggles its box: Otros goes from 1 to 0, Annotations from 1 to 0, and fitting from
    // on to off.
    Tick(setup->chkOtros);
    Tick(setup->chkAnnotations);
    Tick(setup->chkFit);
    setup->spnFitMin->setValue(50);
    // The click lands on the radio button's own indicator, just as Tick does for a check box.
    QTest::mouseClick(setup->optXliff, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, setup->optXliff->height() / 2));
    QCOMPARE(setup->TranslationFile(), 1);
    setup->spnWeight->setValue(55);
    QCOMPARE(setup->chkOtros->checkState(), Qt::Unchecked);
    QCOMPARE(setup->chkAnnotations->checkState(), Qt::Unchecked);
    QTest::mouseClick(setup->cmdCancel, Qt::LeftButton);
    QVERIFY(!setup->isVisible());
    QCOMPARE(setup->chkOtros->checkState(), Qt::Checked);
    QCOMPARE(setup->chkAnnotations->checkState(), Qt::Checked);
    QCOMPARE(setup->TranslationFile(), 0);
    QVERIFY(setup->chkFit->isChecked());
    QCOMPARE(setup->spnFitMin->value(), 70);
    QCOMPARE(setup->spnWeight->value(), 30);

    // The close box does what Cancel does and keeps the dialog.
    main->mnuOptions->trigger();
    Tick(setup->chkMTEXT);
    // The dialog is hidden, not destroyed: main->setup() still returns the same object.
    setup->close();
    QVERIFY(!setup->isVisible());
    QCOMPARE(setup->chkMTEXT->checkState(), Qt::Checked);
    QCOMPARE(main->setup(), setup);

    // Escape is not Cancel: the dialog stays with the change.
    main->mnuOptions->trigger();
    Tick(setup->chkDTEXT);
    QTest::keyClick(setup, Qt::Key_Escape);
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->chkDTEXT->checkState(), Qt::Unchecked);
    // The file still holds only the six lines written at the start, so Escape saved nothing.
    QCOMPARE(LastTxt(inst), p + "\r\n" + p + "\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n");

    // Apply writes at once, with the folder the left pane shows now; Enter presses it.
    main->Dir1->setFolder(left);
    setup->optXliff->setChecked(true);
    Tick(setup->chkCopySource);
    setup->spnWeight->setValue(20);
    QTest::keyClick(setup, Qt::Key_Return);
    QVERIFY(!setup->isVisible());
    QCOMPARE(LastTxt(inst), left.toStdString() + "\r\n" + p +
                                "\r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 1 \r\n" +
                                Tail(true, 20, WindowLine(*main)));
  }

  void ClosingMainWritesSettingsAndTakesTheOtherWindows() {
    Installation inst;
    const QString right = inst.Make("translated");
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->show();
    main->mnuOptions->trigger();
    Tick(main->setup()->chkNumbers);  // changed, not applied
    main->status()->ShowWindow();
    main->mnuAbout->trigger();
    main->Dir2->setFolder(right);
    const std::string window = WindowLine(*main);
    main->mnuExit->trigger();
    QVERIFY(!main->isVisible());
    QVERIFY(!main->setup()->isVisible());
    // Exit also hides the status window and the About box.
    QVERIFY(!main->existingStatus()->isVisible());
    QVERIFY(!main->existingAbout()->isVisible());
    const std::string p = inst.program.toStdString();
    QCOMPARE(LastTxt(inst), p + "\r\n" + right.toStdString() +
                                "\r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n" +
                                Tail(false, 30, window));
  }

  void ExitEndsTheEventLoopWhileTheOptionsAreOpen() {
    Installation inst;
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    main->show();
    // The Options dialog refuses its close box and the other windows are still open; leaving
    // must end the program all the same.
    QTimer::singleShot(0, main.get(), [&] {
      main->mnuOptions->trigger();
      main->status()->ShowWindow();
      main->mnuAbout->trigger();
      main->mnuExit->trigger();
    });
    // A backstop: if the loop has not ended after 5 seconds, exec returns 1 and the comparison
    // fails.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
  }

  void SettingsThatCannotBeWrittenAreReported() {
    Installation inst;
    FakeDesktop desktop;
    auto main = inst.Start(desktop);
    // A folder in the file's place: the write fails, and the user is told so.
    std::filesystem::remove(inst.program.toStdString() + "/last.txt");
    std::filesystem::create_directory(inst.program.toStdString() + "/last.txt");
    main->Guardar();
    // Exactly one box is raised for one failed save.
    QCOMPARE(desktop.boxes.size(), std::size_t{1});
    QVERIFY(desktop.boxes[0].text.startsWith("The settings could not be saved in "));
    QCOMPARE(desktop.boxes[0].title, QStringLiteral("Verbadraft"));
  }
};

// The tests run on two screens side by side, larger than the window's designed size, so that a
// window kept larger than designed, or on the second screen, can be restored.
int main(int argc, char** argv) {
  TempDir folder;
  const std::string config = folder / "screens.json";
  // The left screen is 1600x1000 at the origin, and the right one is 1280x1024 starting at x 1600.
  WriteBytes(config, R"({"screens": [
      {"name": "left", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},
      {"name": "right", "x": 1600, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96}]})");
  // Must be set before QApplication is created, since the platform plugin is chosen when the
  // application starts.
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
  QApplication app(argc, argv);
  SettingsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "settings_test.moc"
