/*
 * Builds the about window and the clickable label it uses for its two links. The constructor fills
 * a disabled text box with the version and description parts and places the widgets at fixed twip
 * positions. Each link is wired to the caller's page opener, and OK hides the window and then
 * calls the caller's callback. Escape, Return and Enter all press OK through shortcuts. The window
 * opens centred on the primary screen when there is one.
 */
#include "shell/about_box.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

#include "shell/config.h"
#include "shell/twips.h"

namespace verbadraft::shell {

// Written with CR LF pairs; the constructor turns them into LF when it inserts the text.
QString AboutVersion() { return QStringLiteral("Version#: 1.3.4 -  Build June 17, 2009\r\n\r\n"); }

QString AboutDescription() {
  return QStringLiteral(
      "Verbadraft is a tool for professional translators that extracts text from DXF files so "
      "that it can be easily translated offline using any CAT tool (Trados, SDLX, Wordfast, "
      "DejaVu, etc.) and re-joined again to produce a translated DXF working file. It supports "
      "Unicode encoding to translate in any language.\r\n\r\n");
}

LinkLabel::LinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  QFont font = Tahoma(12, true);
  font.setUnderline(true);
  setFont(font);
  // A copy of the label's own palette with only its text colour changed.
  QPalette blue = palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  setPalette(blue);
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts only on a left-button release inside the label, so pressing and dragging off
  // cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  // The base handler still runs after any click is emitted.
  QLabel::mouseReleaseEvent(event);
}

frmAbout::frmAbout(OpenPage open, std::function<void()> bring_main_back)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      bring_main_back_(std::move(bring_main_back)) {
  setObjectName(QStringLiteral("frmAbout"));
  setAttribute(Qt::WA_DeleteOnClose);  // the close box ends it; "OK" only hides it
  setWindowTitle(QStringLiteral("About Verbadraft"));
  setFixedSize(TwipSize(8235, 5505));

  txtAbout = new QPlainTextEdit(this);
  txtAbout->setObjectName(QStringLiteral("txtAbout"));
  const QFont tahoma = Tahoma(9.75);
  txtAbout->setFont(tahoma);
  // Disabled so the text cannot be edited.
  txtAbout->setEnabled(false);
  Place(txtAbout, 120, 120, 7935, 3135);
  // Built once, when the window is made: the box starts empty and gets both parts.
  for (const QString& part : {AboutVersion(), AboutDescription()}) {
    QTextCursor end(txtAbout->document());
    end.movePosition(QTextCursor::End);
    // Each part goes at the end of the document, version first. CR LF becomes LF so that no extra
    // blank lines appear.
    end.insertText(QString(part).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }

  Label3 = new LinkLabel(QStringLiteral("Click Here to Visit Verbadraft Website"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Place(Label3, 1560, 3480, 5415, 375);
  Label1 = new LinkLabel(QStringLiteral("Click Here to Obtain Techincal Support"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Place(Label1, 1560, 4080, 5295, 375);

  Command4 = new QPushButton(QStringLiteral("OK"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command4->setFont(tahoma);
  Place(Command4, 6600, 4680, 1455, 615);

  // The second argument names the page in the opener's message if it cannot be opened.
  connect(Label3, &LinkLabel::clicked, this, [open] {
    open(QUrl(QStringLiteral(VERBADRAFT_HOME_URL)), QStringLiteral("The web site"));
  });
  connect(Label1, &LinkLabel::clicked, this, [open] {
    open(QUrl(QStringLiteral(VERBADRAFT_SUPPORT_URL)), QStringLiteral("The support page"));
  });
  connect(Command4, &QPushButton::clicked, this, [this] {
    // Hidden before the callback runs, so the main window returns with this one already out of the
    // way.
    hide();
    bring_main_back_();
  });
  // OK is the box's only answer: Escape and Enter give it, wherever the focus is.
  for (const QKeySequence keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
    connect(new QShortcut(keys, this), &QShortcut::activated, Command4, &QPushButton::click);

  // primaryScreen can be null; the window then keeps its default position. Otherwise half its size
  // is subtracted to centre it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace verbadraft::shell
