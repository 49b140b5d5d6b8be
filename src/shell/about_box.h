// frmAbout: the version, what the program does, and the links to the product's pages.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace verbadraft::shell {

// A label that acts as a link: blue, underlined, and reporting a click.
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  LinkLabel(const QString& caption, QWidget* parent);
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmAbout : public QWidget {
  Q_OBJECT
 public:
  // open asks the system to open a page, naming it as the user would if it cannot be opened.
  using OpenPage = std::function<void(const QUrl& page, const QString& what)>;
  frmAbout(OpenPage open, std::function<void()> bring_main_back);

  QPlainTextEdit* txtAbout;
  LinkLabel* Label3;      // "Click Here to Visit Verbadraft Website"
  LinkLabel* Label1;      // "Click Here to Obtain Techincal Support"
  QPushButton* Command4;  // "OK"

 private:
  std::function<void()> bring_main_back_;
};

// The two parts of the about text, in their order.
QString AboutVersion();
QString AboutDescription();

}  // namespace verbadraft::shell
