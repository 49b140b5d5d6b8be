// What the window hands to the desktop: files the system opens, the word processor hand-off,
// the documentation and the About box.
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

// Qt Test runs each private slot as a test, and fills a slot named with a _data suffix into a
// table first, so its rows feed the slot of the same name without the suffix.
class HandOffTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row names the action or widget to press, the phrase that opens the message, the URL
  // expected at the desktop, and the advice line; local targets carry PROGRAM or PLANS and are
  // turned into the session's real folders in the test.
  void WhatTheSystemCannotOpenIsTold_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<QString>("next");  // the next step, TARGET standing for the target
    QTest::newRow("documentation")
        << "mnuDoc"
        << "The documentation" << QUrl::fromLocalFile("PROGRAM/Verbadraft.pdf")
        << "Install a PDF viewer, or open TARGET yourself.";
    QTest::newRow("support") << "mnuSupport"
                             << "The support page" << QUrl(VERBADRAFT_SUPPORT_URL)
                             << "Install a web browser, or open TARGET in one yourself.";
    // Rows whose command starts with Label are clicked inside the About box, by object name,
    // instead of being pressed on the main window.
    QTest::newRow("web site link") << "Label3"
                                   << "The web site" << QUrl(VERBADRAFT_HOME_URL)
                                   << "Install a web browser, or open TARGET in one yourself.";
    QTest::newRow("support link") << "Label1"
                                  << "The support page" << QUrl(VERBADRAFT_SUPPORT_URL)
                                  << "Install a web browser, or open TARGET in one yourself.";
    // The cmdOpen row works only because the test writes a-trans1.txt and selects it, so a .doc
    // copy exists to be opened.
    QTest::newRow("word copy")
        << "cmdOpen"
        << "The .doc copy of this file" << QUrl::fromLocalFile("PLANS/a-trans1.doc")
        << "Install a word processor (LibreOffice Writer, say), or open TARGET yourself.";
  }
  void WhatTheSystemCannotOpenIsTold() {
    QFETCH(QString, command);
    QFETCH(QString, what);
    QFETCH(QUrl, target);
    QFETCH(QString, next);
    Session s({});
    // The manual is written beside the program so mnuDoc reaches the opener instead of the
    // does-not-exist box.
    WriteBytes(s.inst.program.toStdString() + "/Verbadraft.pdf", "%PDF");
    WriteBytes(s.Path("a-trans1.txt"), "a");
    // RefreshRight makes File2 list the new text file before Select looks for it.
    s.main->RefreshRight();
    s.Select(s.main->File2, {"a-trans1.txt"});
    // For example "PLANS/a-trans1.doc" becomes the session's plans folder followed by
    // "/a-trans1.doc".
    if (target.isLocalFile())
      target = QUrl::fromLocalFile(
          target.toLocalFile().replace("PROGRAM", s.inst.program).replace("PLANS", s.plans));
    // With open_fails set, the fake desktop reports this cause for the open, and open_output is
    // what the opener wrote; both shape the box checked below.
    s.desktop.open_fails = "The system has no program set up to open it.";
    s.desktop.open_output = "line 1 of the opener's errors\nline 2";
    if (command.startsWith("Label")) {
      s.main->mnuAbout->trigger();
      QTest::mouseClick(s.main->existingAbout()->findChild<QWidget*>(command), Qt::LeftButton);
    } else {
      Press(*s.main, command);
    }
    // Exactly one URL reaches the desktop: the failure is reported, not retried.
    QCOMPARE(s.desktop.opened, std::vector<QUrl>{target});
    // Local files are shown with the platform's separators, web pages as their URL text, and that
    // is what replaces TARGET in the advice.
    const QString shown =
        target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    // The cause in a line, the next step, and what the opener wrote only in the details.
    QCOMPARE(s.desktop.texts().last(),
             what + " could not be opened. The system has no program set up to open it.\r\n" +
                 next.replace("TARGET", shown));
    // The opener's own output goes only to the details, never into the main text.
    QCOMPARE(s.desktop.boxes.back().details, s.desktop.open_output);
    QCOMPARE(s.desktop.boxes.back().icon, Icon::kExclamation);
  }

  // Each opener is a shell body written as the only xdg-open on PATH: exit 3 with or without
  // output gives the no-program cause, exit 4 the program-failed cause, no script at all the
  // not-installed cause, and a missing file is reported even though the script would exit 0. An
  // empty cause means no callback is expected.
  void SystemOpenerFailuresComeBackAsCauses_data() {
    QTest::addColumn<QString>("opener");     // the script standing in for xdg-open; none if empty
    QTest::addColumn<QByteArray>("target");  // the file's name, as bytes
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("details");
    QTest::newRow("opener says why: its output is the details")
        << "echo \"xdg-open: no method available for opening x\" >&2; "
           "echo \"/usr/bin/evince: not found\" >&2; exit 3"
        << QByteArray("page") << "The system has no program set up to open it."
        << "xdg-open: no method available for opening x\n/usr/bin/evince: not found";
    QTest::newRow("opener silent")
        << "exit 3" << QByteArray("page") << "The system has no program set up to open it."
        << "";
    QTest::newRow("the program it started failed")
        << "echo oops >&2; exit 4" << QByteArray("page") << "The program set up to open it failed."
        << "oops";
    QTest::newRow("no opener") << "" << QByteArray("page")
                               << "The system's opener xdg-open (package xdg-utils) is not "
                                  "installed."
                               << "";
    QTest::newRow("missing file") << "exit 0" << QByteArray("missing") << "The file does not exist."
                                  << "";
    QTest::newRow("opened") << "exit 0" << QByteArray("page") << ""
                            << "";
    QTest::newRow("name not UTF-8") << "exit 0" << QByteArray("caf\xe9") << ""
                                    << "";
  }
  // Uses the real QtDesktop, not the fake one, so a real process is started.
  void SystemOpenerFailuresComeBackAsCauses() {
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("the desktop's opener xdg-open is a free desktop's");
#endif
    QFETCH(QString, opener);
    QFETCH(QByteArray, target);
    QFETCH(QString, cause);
    QFETCH(QString, details);
    // The temporary folder holds both the script and the PDFs, and becomes the whole PATH.
    TempDir bin;
    if (!opener.isEmpty()) {
      WriteBytes(bin / "xdg-open", "#!/bin/sh\n" + opener.toStdString() + "\n");
      // Without execute permission the script could not be run as the opener.
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    WriteBytes(bin / "page.pdf", "%PDF");
    WriteBytes(bin / "caf\xe9.pdf", "%PDF");
    const QByteArray path = qgetenv("PATH");
    // PATH is restored as soon as Open returns, so the test relies on Open finding xdg-open during
    // the call; the callback itself may come later.
    qputenv("PATH", QByteArray::fromStdString(bin.str()));
    QStringList causes, outputs;
    // The path is percent-encoded from raw bytes, keeping "/", so a name byte that is not UTF-8
    // reaches the URL as %XX instead of being decoded as text.
    shell::QtDesktop().Open(QUrl::fromEncoded("file://" + QByteArray::fromStdString(
                                                              bin / (target.toStdString() + ".pdf"))
                                                              .toPercentEncoding("/")),
                            [&](const shell::OpenFailure& why) {
                              causes << why.cause;
                              outputs << why.details;
                            });
    qputenv("PATH", path);
    // Success sends nothing, so the test waits a while and checks that no cause arrived.
    if (cause.isEmpty()) {
      QTest::qWait(300);
      QVERIFY(causes.isEmpty());
    } else {
      // QTRY_COMPARE polls because the cause can arrive only after the process ends.
      QTRY_COMPARE(causes, QStringList{cause});
      QCOMPARE(outputs, QStringList{details});
    }
  }

  // Command4 only hides the About box, and the next trigger shows the same object with the same
  // text; a real close destroys it, and the next trigger builds a new one.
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

    // Both links and the support menu go through the desktop opener in click order, and none of
    // them hides the box.
    QTest::mouseClick(about->Label3, Qt::LeftButton);
    QTest::mouseClick(about->Label1, Qt::LeftButton);
    s.main->mnuSupport->trigger();
    QCOMPARE(s.desktop.opened,
             (std::vector<QUrl>{QUrl(VERBADRAFT_HOME_URL), QUrl(VERBADRAFT_SUPPORT_URL),
                                QUrl(VERBADRAFT_SUPPORT_URL)}));
    QVERIFY(about->isVisible());

    // QPointer turns null once the box is destroyed; QTRY waits because deletion may come later
    // than close returns.
    QPointer<shell::frmAbout> old = about;
    about->close();
    QTRY_VERIFY(old.isNull());
    s.main->mnuAbout->trigger();
    QCOMPARE(s.main->existingAbout()->txtAbout->toPlainText(), text);
  }

  // OK is the About box's one answer: Escape, Enter and Return give it too.
  void AboutBoxClosesWithEscapeAndEnter() {
    Session s;
    // The main window is shown so the box can be exposed and take the keys.
    s.main->show();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      s.main->mnuAbout->trigger();
      shell::frmAbout* about = s.main->existingAbout();
      // Key clicks reach only a window already on screen.
      QVERIFY(QTest::qWaitForWindowExposed(about));
      QTest::keyClick(about, key);
      QTRY_VERIFY(!about->isVisible());
    }
  }

  // The manual is looked for beside the program, then in the installed doc folder; when neither
  // exists, one box names both paths, the second cleaned by QDir::cleanPath.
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

    // First only the installed copy exists and is opened; then a copy beside the program takes
    // precedence, and neither run shows a box, so the count stays at one.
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

  // The selection is taken as b then a, but copies are made and opened in list order, a before b,
  // after a single note box.
  void WordHandOffCopiesAndOpensInListOrder() {
    Session s({});
    // The std::string length of 4 keeps the trailing NUL byte that a C string would cut off.
    WriteBytes(s.Path("b-trans1.txt"), std::string("\xFF\xFE"
                                                   "b\0",
                                                   4));
    WriteBytes(s.Path("a-trans1.txt"), std::string("\xFF\xFE"
                                                   "a\0",
                                                   4));
    // An earlier .doc is overwritten by the copy, as the comparison further down shows.
    WriteBytes(s.Path("a-trans1.doc"), "an earlier copy");
    s.main->RefreshRight();
    s.Select(s.main->File2, {"b-trans1.txt", "a-trans1.txt"});
    QTest::mouseClick(s.main->cmdOpen, Qt::LeftButton);
    QCOMPARE(
        s.desktop.texts(),
        QStringList({"Please note that a .doc (MS-Word) copy of your file(s) will be created.\r\n"
                     "When you finish the translation, you would need to save it\r\n"
                     "in Unicode text format again overwritting the original text file."}));
    // Each copy matches its .txt byte for byte and the source stays unchanged.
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
    // The DXF name holds the byte 0xE9, which is not valid UTF-8; the list shows it with U+FFFD
    // (EF BF BD), and selecting by that shown name still reaches the file's real bytes.
    Session s({"\xE9tage.dxf"});
    s.Select(s.main->File1, {"\xEF\xBF\xBDtage.dxf"});
    Press(*s.main, "Command1");
    // Output files keep the raw byte in their names, while the log shows the replacement
    // character.
    QVERIFY(std::filesystem::exists(s.Path("\xE9tage-trans1.txt")));
    QVERIFY(s.Log().contains(QString::fromUtf8("\xEF\xBF\xBDtage-trans2.txt - Keep")));
    s.Select(s.main->File2, {"\xEF\xBF\xBDtage-trans1.txt"});
    s.main->cmdOpen->click();
    QVERIFY(std::filesystem::exists(s.Path("\xE9tage-trans1.doc")));
    QCOMPARE(s.desktop.opened.size(), std::size_t{1});
    // The opened URL carries the raw byte percent-encoded as %E9.
    QVERIFY(s.desktop.opened[0].toEncoded().endsWith("/plans/%E9tage-trans1.doc"));
  }

  // A folder named like the copy stops that copy; the failure is the second box, after the note,
  // and the remaining file is still copied and opened.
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

  // An XLIFF file gets no .doc copy, and its notice is the first text shown; the text file
  // alongside is still handed off.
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

  // With the status window showing and nothing selected on the right, the refusal hides the status
  // window and nothing is copied or opened.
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

// The moc include is needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(HandOffTest)
#include "hand_off_test.moc"
