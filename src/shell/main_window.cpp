/*
 * Builds the main window: two panes, each a drive box, a folder tree, a file list and a wildcard,
 * laid out by DesignedArea from twip places, plus the menus and the Options, Status and About
 * windows. The constructor's order matters. BuildControls makes the panes, which ReadSettings then
 * points at the saved folders, and ReadSettings also creates the Options window it fills and sets
 * read_, which RestoreWindow and Guardar use. Guardar writes the settings back, starting from
 * read_, and closeEvent calls it. OpenOrTell hands files and addresses to the Desktop and turns a
 * failure reported later into a box.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QSaveFile>
#include <QStandardPaths>

#include "roundtrip/names.h"
#include "shell/config.h"
#include "shell/designed_area.h"
#include "shell/qt_host.h"
#include "shell/settings.h"
#include "shell/twips.h"
#include "shell/window_place.h"

namespace verbadraft::shell {

namespace {

constexpr const char* kCaption = "Verbadraft - Translate CAD drawings with your favorite CAT / TM";

// Gives the control the object name findChild can look it up by, and returns it, so that creating
// and naming fit in one expression.
template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent, bool bold = false) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setFont(Tahoma(9.75, bold));
  return button;
}

// A folder that exists, trying each in turn; the root as the last resort.
QString ExistingFolder(std::initializer_list<QString> candidates) {
  // A candidate must be non-empty, a directory and readable; the first that passes wins, in the
  // order given.
  for (const QString& folder : candidates)
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && QDir(folder).isReadable()) return folder;
  return QDir::rootPath();
}

}  // namespace

// Fills the fields in order: the folder of the executable, the per-user configuration location,
// and the home folder.
ShellPaths ShellPaths::ForThisProgram() {
  return {QCoreApplication::applicationDirPath(),
          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), QDir::homePath()};
}

namespace {

// cleanPath turns the joined path into its plain form, without "." or ".." segments or doubled
// separators.
QString InstalledManual(const QString& program_folder) {
  return QDir::cleanPath(
      QDir(program_folder).filePath(QStringLiteral(VERBADRAFT_INSTALLED_DOC "/Verbadraft.pdf")));
}

}  // namespace

// Picks the advice by the first case that matches: a missing file, then a missing opener, then a
// web address, then the file's suffix in lower case, so Manual.PDF gets the PDF advice. The text
// reads, for example, "The documentation could not be opened. The file does not exist." followed
// by a line "Check that ... is still there."
BoxRequest OpenFailureBox(const QUrl& target, const QString& what, const OpenFailure& failure) {
  const QString shown = target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile())
                                             : target.toDisplayString();
  // Web addresses have no suffix, so only local files reach the PDF and doc cases.
  const QString suffix = target.isLocalFile() ? QFileInfo(shown).suffix().toLower() : QString();
  QString next;
  if (failure.missing)
    next = QStringLiteral("Check that %1 is still there.").arg(shown);
  else if (failure.no_opener)
    next = QStringLiteral("Install the package xdg-utils, or open %1 yourself.").arg(shown);
  else if (!target.isLocalFile())
    next = QStringLiteral("Install a web browser, or open %1 in one yourself.").arg(shown);
  else if (suffix == QLatin1String("pdf"))
    next = QStringLiteral("Install a PDF viewer, or open %1 yourself.").arg(shown);
  else if (suffix == QLatin1String("doc"))
    next = QStringLiteral(
               "Install a word processor (LibreOffice Writer, say), or open %1 "
               "yourself.")
               .arg(shown);
  else
    next = QStringLiteral("Install a program that opens it, or open %1 yourself.").arg(shown);
  BoxRequest box;
  box.text = what + QStringLiteral(" could not be opened. ") + failure.cause + "\r\n" + next;
  box.title = QString::fromLatin1(kProgramTitle);
  box.icon = Icon::kExclamation;
  // What the opener wrote goes under "Show Details...", which stays hidden when it is empty.
  box.details = failure.details;
  return box;
}

// The copy beside the executable comes first, then the installed one; an empty result means
// neither file exists.
QString DocumentationFile(const QString& program_folder) {
  const QString beside = QDir(program_folder).filePath(QStringLiteral("Verbadraft.pdf"));
  if (QFileInfo(beside).isFile()) return beside;
  const QString installed = InstalledManual(program_folder);
  if (QFileInfo(installed).isFile()) return installed;
  return {};
}

// CustomizeWindowHint switches off the default decorations, so the title bar shows only the hints
// listed with it.
Main::Main(const ShellPaths& paths, Desktop& desktop)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                               Qt::CustomizeWindowHint),
      desktop_(desktop),
      host_(std::make_unique<QtHost>(*this)),
      program_folder_(paths.program_folder) {
  setObjectName(QStringLiteral("Main"));
  sCodePage = 65001;
  BuildControls();
  BuildMenus();
  // Needs the trees from BuildControls, and creates frmSetup_, which Guardar and closeEvent use
  // later.
  ReadSettings(paths);
  setWindowTitle(QString::fromLatin1(kCaption));
  // Uses read_, which ReadSettings has just filled.
  RestoreWindow(*this, read_);
}

// frmStatus_ and frmAbout_ are made only on demand and may still be null, which delete ignores;
// frmSetup_ always exists after ReadSettings.
Main::~Main() {
  delete frmStatus_;
  delete frmAbout_;
  delete frmSetup_;
}

void Main::BuildControls() {
  // Designed at 12465 by 9135 twips; both halves span 5295 twips, the width of the drive boxes,
  // trees and lists.
  auto* client = new DesignedArea(12465, 9135, this);
  client->SetHalves(360, 5655, 6720, 12015);
  client->setFont(Tahoma(9));
  setCentralWidget(client);
  using Across = DesignedArea::Across;
  using Down = DesignedArea::Down;
  auto Put = [client](QWidget* control, int half, int left, int top, int width, int height,
                      Across across, Down down) {
    client->Put(control, half, left, top, width, height, across, down);
  };

  // Until the settings are read, both panes show the program's current folder on its drive.
  const QString start = QDir::currentPath();

  Frame1 = Named(new QGroupBox(QStringLiteral("Extract Translatable Text From DXF Files"), client),
                 "Frame1");
  // The frames span the whole height and grow with their half, so they enclose everything the half
  // holds.
  Put(Frame1, 0, 120, 120, 5775, 8895, Across::kGrow, Down::kWholeHeight);
  Frame2 =
      Named(new QGroupBox(QStringLiteral("Join TXT files to re-create Translated DXF"), client),
            "Frame2");
  Put(Frame2, 1, 6480, 120, 5775, 8895, Across::kGrow, Down::kWholeHeight);

  Drive1 = Named(new DriveBox(client), "Drive1");
  Put(Drive1, 0, 360, 480, 5295, 315, Across::kGrow, Down::kStay);
  Dir1 = Named(new DirTree(client), "Dir1");
  Put(Dir1, 0, 360, 960, 5295, 1770, Across::kGrow, Down::kTree);
  Label3 =
      Named(new QLabel(QStringLiteral("(Use CTRL or SHIFT keys to select multiple files)"), client),
            "Label3");
  Put(Label3, 0, 360, 2880, 4575, 255, Across::kGrow, Down::kBelowTree);
  File1 = Named(new FileList(client), "File1");
  Put(File1, 0, 360, 3240, 5295, 3660, Across::kGrow, Down::kList);
  Label1 = Named(new QLabel(QStringLiteral("Wildcard"), client), "Label1");
  // Its left edge lies at the half's left bound, so its share is 0 and it never moves sideways.
  Put(Label1, 0, 360, 6960, 1455, 375, Across::kSpread, Down::kBelowList);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Text1 = Named(new QLineEdit(QStringLiteral("*.DXF"), client), "Text1");
  Put(Text1, 0, 1320, 6960, 4335, 285, Across::kGrow, Down::kBelowList);
  Command3 = Button("Command3", QStringLiteral("Refresh List"), client);
  Put(Command3, 0, 1680, 7440, 1815, 615, Across::kSpread, Down::kBelowList);
  Command1 = Button("Command1", QStringLiteral("Extract Text !"), client, true);
  // It ends at 5655, the half's right bound, so its share is 1 and it moves with the right edge.
  Put(Command1, 0, 3840, 7440, 1815, 615, Across::kSpread, Down::kBelowList);
  cmdCount = Button("cmdCount", QStringLiteral("Count Words"), client);
  Put(cmdCount, 0, 1680, 8280, 1815, 615, Across::kSpread, Down::kBelowList);
  cmdPreview1 = Button("cmdPreview1", QStringLiteral("Preview"), client);
  Put(cmdPreview1, 0, 360, 8280, 1215, 615, Across::kSpread, Down::kBelowList);
  Check1 = Named(new QCheckBox(QStringLiteral("Include Coordinates (X,Y)"), client), "Check1");
  Put(Check1, 0, 3720, 8280, 2055, 495, Across::kSpread, Down::kBelowList);

  Drive2 = Named(new DriveBox(client), "Drive2");
  Put(Drive2, 1, 6720, 480, 5295, 315, Across::kGrow, Down::kStay);
  Dir2 = Named(new DirTree(client), "Dir2");
  Put(Dir2, 1, 6720, 960, 5295, 1770, Across::kGrow, Down::kTree);
  Label4 =
      Named(new QLabel(QStringLiteral("(Use CTRL or SHIFT keys to select multiple files)"), client),
            "Label4");
  Put(Label4, 1, 6840, 2880, 5295, 255, Across::kGrow, Down::kBelowTree);
  File2 = Named(new FileList(client), "File2");
  // Shorter than File1, but as kList it still takes the other half of the added height.
  Put(File2, 1, 6720, 3240, 5295, 2100, Across::kGrow, Down::kList);
  Label2 = Named(new QLabel(QStringLiteral("Wildcard"), client), "Label2");
  Put(Label2, 1, 6720, 5520, 1455, 375, Across::kSpread, Down::kBelowList);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Text2 = Named(new QLineEdit(QStringLiteral("*-trans1.txt;*-trans1.xlf"), client), "Text2");
  Put(Text2, 1, 7680, 5520, 4335, 285, Across::kGrow, Down::kBelowList);
  chkFont = Named(new QCheckBox(QStringLiteral("Replace Target Unicode Font:"), client), "chkFont");
  Put(chkFont, 1, 6720, 5880, 3015, 375, Across::kSpread, Down::kBelowList);
  txtFont = Named(new QLineEdit(client), "txtFont");
  Put(txtFont, 1, 9720, 5880, 2295, 315, Across::kGrow, Down::kBelowList);
  // Stays disabled until chkFont is checked; the toggled connection below enables it.
  txtFont->setEnabled(false);
  Label5 = Named(new QLabel(QStringLiteral("(Ex.SimSun)"), client), "Label5");
  Put(Label5, 1, 6720, 6240, 1215, 255, Across::kSpread, Down::kBelowList);
  // Drawn in the disabled text colour as a hint, while the label itself stays enabled.
  QPalette grey = Label5->palette();
  grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
  Label5->setPalette(grey);
  chkStyleFont =
      Named(new QCheckBox(QStringLiteral("Replace text style font:"), client), "chkStyleFont");
  Put(chkStyleFont, 1, 6720, 6540, 3015, 375, Across::kSpread, Down::kBelowList);
  txtStyleFont = Named(new QLineEdit(client), "txtStyleFont");
  Put(txtStyleFont, 1, 9720, 6540, 2295, 315, Across::kGrow, Down::kBelowList);
  txtStyleFont->setEnabled(false);
  txtStyleFont->setPlaceholderText(QStringLiteral("simsun.ttc"));
  chkEscape =
      Named(new QCheckBox(QStringLiteral("Write characters above U+00FF as \\U+ escapes"), client),
            "chkEscape");
  Put(chkEscape, 1, 6720, 6900, 5295, 375, Across::kGrow, Down::kBelowList);
  Command2 = Button("Command2", QStringLiteral("Re-Construct DXF"), client, true);
  // Ends at 12015, the right half's bound, so it keeps to the right edge; Command4 at 8160 moves
  // by (8160 - 6720) / 3720 of the added width.
  Put(Command2, 1, 9960, 7380, 2055, 615, Across::kSpread, Down::kBelowList);
  Command4 = Button("Command4", QStringLiteral("Refresh List"), client);
  Put(Command4, 1, 8160, 7380, 1575, 615, Across::kSpread, Down::kBelowList);
  cmdOpen = Button("cmdOpen", QStringLiteral("Open with MS Word"), client);
  Put(cmdOpen, 1, 6720, 8160, 1215, 615, Across::kSpread, Down::kBelowList);
  Command5 = Button("Command5", QStringLiteral("< Same Path"), client);
  Put(Command5, 1, 8160, 8160, 1575, 615, Across::kSpread, Down::kBelowList);
  cmdPreview2 = Button("cmdPreview2", QStringLiteral("Preview"), client);
  Put(cmdPreview2, 1, 9960, 8160, 2055, 615, Across::kSpread, Down::kBelowList);
  // "Open with MS Word" is narrow for its caption; it wraps as the designed button did.
  cmdOpen->setText(QStringLiteral("Open with\nMS Word"));
  // Screen readers get the caption on one line, without the break added for wrapping.
  cmdOpen->setAccessibleName(QStringLiteral("Open with MS Word"));

  // Pane rules, the same for both panes.
  for (auto [drive, tree, list, wildcard] :
       {std::tuple{Drive1, Dir1, File1, Text1}, std::tuple{Drive2, Dir2, File2, Text2}}) {
    // Each pane's drive box drives its own tree; DriveChanged picks the folder for that drive.
    connect(drive, &DriveBox::driveChanged, this,
            [this, tree](const QString& chosen) { DriveChanged(tree, chosen); });
    connect(tree, &DirTree::folderChanged, this, [this, list](const QString& folder) {
      // Remembers the last folder shown on each drive, so that going back to a drive reopens it.
      drive_folders_[DriveOf(folder)] = folder;
      list->setFolder(folder);
    });
    connect(wildcard, &QLineEdit::textChanged, list, &FileList::setPattern);
    // textChanged does not fire for the initial text, so the pattern is applied once by hand.
    list->setPattern(wildcard->text());
    // findText gives -1 when the drive is not listed, and the box then shows no drive.
    drive->setCurrentIndex(drive->findText(DriveOf(start)));
    // Only a starting point: ReadSettings moves both trees to the saved folders.
    tree->setFolder(ExistingFolder({start}));
  }

  connect(Command1, &QPushButton::clicked, this, &Main::ExtractText);
  connect(cmdCount, &QPushButton::clicked, this, &Main::CountWords);
  connect(Command2, &QPushButton::clicked, this, &Main::ReconstructDxf);
  connect(cmdOpen, &QPushButton::clicked, this, &Main::OpenWithWord);
  // The selection is taken when the button is clicked, not when the connection is made.
  connect(cmdPreview1, &QPushButton::clicked, this, [this] { Preview(LeftSelection()); });
  connect(cmdPreview2, &QPushButton::clicked, this, [this] { Preview(RightSelection()); });
  connect(Command3, &QPushButton::clicked, this, &Main::RefreshLeft);
  connect(Command4, &QPushButton::clicked, this, &Main::RefreshRight);
  connect(Command5, &QPushButton::clicked, this, &Main::SamePath);
  for (auto [box, text] : {std::pair{chkFont, txtFont}, std::pair{chkStyleFont, txtStyleFont}}) {
    // An init-capture, because structured bindings cannot be captured directly before C++20.
    connect(box, &QCheckBox::toggled, this, [text = text](bool checked) {
      text->setEnabled(checked);
      if (checked) text->setFocus();
    });
  }
}

void Main::BuildMenus() {
  // command is generic, so it takes member functions of both Main and QWidget, such as close.
  auto action = [this](QMenu* menu, const char* name, const QString& caption, auto command) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, command);
    return a;
  };
  QMenu* mnuFiles = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFiles->setObjectName(QStringLiteral("mnuFiles"));
  munExtract =
      action(mnuFiles, "munExtract", QStringLiteral("&Extract Text From DXF"), &Main::ExtractText);
  mnuReConstruct = action(mnuFiles, "mnuReConstruct", QStringLiteral("&Re-Construct DXF"),
                          &Main::ReconstructDxf);
  mnuCount = action(mnuFiles, "mnuCount", QStringLiteral("&Count Words"), &Main::CountWords);
  // Goes through close, so closeEvent saves the settings and may refuse while a run works.
  mnuExit = action(mnuFiles, "mnuExit", QStringLiteral("E&xit"), &QWidget::close);
  QMenu* mnuSetup = menuBar()->addMenu(QStringLiteral("&Setup"));
  mnuSetup->setObjectName(QStringLiteral("mnuSetup"));
  mnuOptions = action(mnuSetup, "mnuOptions", QStringLiteral("&Options"), &Main::ShowOptions);
  QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuDoc = action(mnuHelp, "mnuDoc", QStringLiteral("&Documentation"), &Main::OpenDocumentation);
  mnuAbout = action(mnuHelp, "mnuAbout", QStringLiteral("&About"), &Main::ShowAbout);
  // "&&" shows a single ampersand in the menu rather than marking a shortcut key.
  mnuSupport = action(mnuHelp, "mnuSupport", QStringLiteral("&FAQ && Support"), &Main::OpenSupport);
}

void Main::ReadSettings(const ShellPaths& paths) {
  // The Options window gets three callbacks: to save, to return to this window, and to report a
  // problem in a box titled Options over itself.
  frmSetup_ = new frmSetup([this] { Guardar(); }, [this] { BringBack(); },
                           [this](const QString& problem) {
                             desktop_.Box(frmSetup_, {problem, QStringLiteral("Options"),
                                                      Icon::kExclamation, false, false});
                           });

  // Whether the manual sits in its installed place tells LocateSettings which kind of settings
  // location to use.
  const bool installed = QFileInfo(InstalledManual(paths.program_folder)).isFile();
  SettingsPlace place =
      LocateSettings(paths.program_folder, installed, paths.config_folder, paths.home_folder);
  settings_file_ = place.file;
  default_folder_ = ExistingFolder({place.default_folder, paths.home_folder});
  // On first run, defaults are written with both panes at the default folder; if that write fails,
  // the read below finds nothing and ParseSettings falls back to default_folder_.
  if (!filecheck(settings_file_.toStdString())) {
    QDir().mkpath(QFileInfo(settings_file_).absolutePath());
    Settings defaults;
    defaults.left = defaults.right = default_folder_;
    QSaveFile file(settings_file_);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(FormatSettings(defaults));
      file.commit();
    }
  }
  QFile file(settings_file_);
  QByteArray bytes;
  // A file that cannot be opened leaves bytes empty, which ParseSettings receives all the same.
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  Settings s = ParseSettings(bytes, default_folder_);
  // setFolder fails on a saved folder that no longer exists, and the pane then shows the default
  // folder.
  if (!Dir1->setFolder(s.left)) Dir1->setFolder(default_folder_);
  if (!Dir2->setFolder(s.right)) Dir2->setFolder(default_folder_);
  SetState(frmSetup_->chkNumbers, s.numbers);
  SetState(frmSetup_->chkMTEXT, s.mtext);
  SetState(frmSetup_->chkDTEXT, s.dtext);
  SetState(frmSetup_->chkOtros, s.otros);
  SetState(frmSetup_->chkAnnotations, s.annotations);
  frmSetup_->SetTranslationFile(s.translation_file);
  frmSetup_->chkFit->setChecked(s.fit == 1);
  frmSetup_->spnFitMin->setValue(s.fit_minimum);
  frmSetup_->SetLanguages(s.source_language, s.target_language);
  // Kept whole, so that Guardar writes back the fields this window does not edit, and ShowAsLeft
  // restores the window from them.
  read_ = s;
  frmSetup_->chkCopySource->setChecked(s.copy_source == 1);
  frmSetup_->spnWeight->setValue(s.repetition_weight);
  frmSetup_->SetEarlierFiles(s.earlier_translations);
}

void Main::Guardar() {
  Settings s = read_;  // what this window does not set is written back as it was read
  s.left = Dir1->folder();
  s.right = Dir2->folder();
  s.numbers = StateNumber(frmSetup_->chkNumbers->checkState());
  s.mtext = StateNumber(frmSetup_->chkMTEXT->checkState());
  s.dtext = StateNumber(frmSetup_->chkDTEXT->checkState());
  s.otros = StateNumber(frmSetup_->chkOtros->checkState());
  s.translation_file = frmSetup_->TranslationFile();
  s.annotations = StateNumber(frmSetup_->chkAnnotations->checkState());
  s.fit = frmSetup_->chkFit->isChecked() ? 1 : 0;
  s.fit_minimum = frmSetup_->spnFitMin->value();
  s.source_language = frmSetup_->SourceLanguage();
  s.target_language = frmSetup_->TargetLanguage();
  s.copy_source = frmSetup_->chkCopySource->isChecked() ? 1 : 0;
  s.repetition_weight = frmSetup_->spnWeight->value();
  s.earlier_translations = frmSetup_->EarlierFiles();
  // Adds the window's current size and place to s, for RestoreWindow and ShowRestored.
  NoteWindow(*this, s);
  // Written whole into a new file that then takes the old one's place, so that a full disk
  // never leaves a truncated settings file behind.
  QDir().mkpath(QFileInfo(settings_file_).absolutePath());
  // Saved only when opening, writing and committing all succeed; on any failure the commit is not
  // made and the error string comes from the file.
  QSaveFile file(settings_file_);
  if (file.open(QIODevice::WriteOnly) && file.write(FormatSettings(s)) >= 0 && file.commit())
    return;
  // With the window hidden, the box shows without an owner.
  desktop_.Box(isVisible() ? this : nullptr,
               MakeBox(("The settings could not be saved in " + settings_file_.toStdString() +
                        "\r\n" + file.errorString().toStdString()),
                       "", Icon::kNone, false));
}

// Made on first use. Its save callback suggests verbadraft-log.txt in the left pane's folder, and
// an empty name means the user cancelled.
frmStatus* Main::status() {
  if (frmStatus_ == nullptr)
    frmStatus_ = new frmStatus([this] { BringBack(); },
                               [this] {
                                 return desktop_.SaveFileName(
                                     frmStatus_, QStringLiteral("Save log"),
                                     QDir(Dir1->folder()).filePath("verbadraft-log.txt"),
                                     QStringLiteral("Text files (*.txt);;All files (*)"), nullptr);
                               });
  return frmStatus_;
}

// The left pane's folder and the names selected in its list.
FileSelection Main::LeftSelection() const {
  return {Dir1->folder().toStdString(), File1->selectedNames()};
}

FileSelection Main::RightSelection() const {
  return {Dir2->folder().toStdString(), File2->selectedNames()};
}

// The callback the other windows get for returning here: it re-enables this window and brings it
// to the front.
void Main::BringBack() {
  setEnabled(true);
  show();
  raise();
  activateWindow();
}

void Main::ShowAsLeft() { ShowRestored(*this, read_); }

void Main::ShowOptions() { frmSetup_->ShowDialog(this); }

void Main::OpenOrTell(const QUrl& target, const QString& what) {
  // The system may answer after this window is gone, at the end of the program.
  QPointer<Main> self(this);
  // target and what are copied into the callback, which may run after this call has returned.
  desktop_.Open(target, [self, target, what](const OpenFailure& failure) {
    // A null QPointer means the window was destroyed before the system answered.
    if (self == nullptr) return;
    BoxRequest box = OpenFailureBox(target, what, failure);
    self->desktop_.Box(self->isVisible() ? self.data() : nullptr, box);
  });
}

void Main::OpenDocumentation() {
  const QString manual = DocumentationFile(program_folder_);
  if (!manual.isEmpty()) {
    OpenOrTell(QUrl::fromLocalFile(manual), QStringLiteral("The documentation"));
    return;
  }
  // Both places that were tried are named, with the platform's separators.
  const QString beside = QDir(program_folder_).filePath(QStringLiteral("Verbadraft.pdf"));
  desktop_.Box(
      this, MakeBox(("The documentation could not be opened:\r\n" +
                     QDir::toNativeSeparators(beside) + "\r\nThe file does not exist, nor does " +
                     QDir::toNativeSeparators(InstalledManual(program_folder_)) + ".")
                        .toStdString(),
                    "", Icon::kNone, false));
}

void Main::ShowAbout() {
  // Made on first use; its links go through OpenOrTell, so a failure to open them gives the same
  // boxes.
  if (frmAbout_ == nullptr)
    frmAbout_ =
        new frmAbout([this](const QUrl& page, const QString& what) { OpenOrTell(page, what); },
                     [this] { BringBack(); });
  frmAbout_->show();
  frmAbout_->raise();
  frmAbout_->activateWindow();
}

void Main::OpenSupport() {
  OpenOrTell(QUrl(QStringLiteral(VERBADRAFT_SUPPORT_URL)), QStringLiteral("The support page"));
}

void Main::RefreshLeft() {
  // The tree first, so that a folder deleted meanwhile gives way before the list is re-read.
  Dir1->refresh();
  File1->refresh();
}

void Main::RefreshRight() {
  Dir2->refresh();
  File2->refresh();
}

void Main::DriveChanged(DirTree* tree, const QString& chosen) {
  // The drive box keeps showing the chosen drive, whether it could be read or not.
  auto known = drive_folders_.find(chosen);
  // Without a remembered folder, the drive itself is tried.
  const QString folder = known != drive_folders_.end() ? known->second : chosen;
  // Example: a remembered folder deleted meanwhile fails, and the drive's root is shown instead;
  // the box appears only when the drive is not ready or both attempts fail.
  if (DriveReady(chosen) && (tree->setFolder(folder) || tree->setFolder(chosen))) return;
  desktop_.Box(this, MakeBox("Drive not ready, please try another drive", "", Icon::kNone, false));
}

void Main::SamePath() {
  // The drive box follows first, so that it matches the folder the tree takes next.
  Drive2->setDrive(Drive1->drive());
  // A left folder deleted meanwhile gives way to the nearest one above it first.
  if (!Dir2->setFolder(Dir1->folder())) {
    // The refresh moves Dir1 to an existing folder, which Dir2 then takes.
    Dir1->refresh();
    Dir2->setFolder(Dir1->folder());
  }
}

void Main::closeEvent(QCloseEvent* event) {
  // A run holds the window until it ends; closing waits for it.
  if (running_) {
    // Ignoring the event keeps the window open.
    event->ignore();
    return;
  }
  // Saved before accepting, while frmSetup_ still holds the user's options.
  Guardar();
  event->accept();
  // Every other window goes with the main window, without its own close handling.
  if (frmStatus_ != nullptr) frmStatus_->hide();
  if (frmAbout_ != nullptr) frmAbout_->hide();
  // Never null here, since ReadSettings always creates it.
  frmSetup_->hide();
  // exit(), not quit(): quit() first asks every window to close, and the Options dialog
  // refuses its close box by design, which would keep the program running without a window.
  QCoreApplication::exit(0);
}

}  // namespace verbadraft::shell
