// Main: the program's start window. The left pane chooses drawings, the right pane translated
// trans1 files; buttons and menu items start the runs on a pane's selection.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <map>
#include <memory>

#include "roundtrip/host.h"
#include "shell/about_box.h"
#include "shell/desktop.h"
#include "shell/input_gate.h"
#include "shell/panes.h"
#include "shell/settings.h"
#include "shell/setup_dialog.h"
#include "shell/status_window.h"

namespace verbadraft::shell {

class QtHost;

// The folders the program starts from.
struct ShellPaths {
  QString program_folder;  // the folder of the program's executable
  QString config_folder;   // the user's configuration folder, for an installed program
  QString home_folder;
  static ShellPaths ForThisProgram();
};

class Main : public QMainWindow {
  Q_OBJECT
 public:
  // Start-up: sCodePage, the settings file (which sets the panes and the Options boxes), the
  // caption. The caller shows the window.
  Main(const ShellPaths& paths, Desktop& desktop);
  ~Main() override;

  std::uint32_t sCodePage = 0;

  QGroupBox* Frame1;
  DriveBox* Drive1;
  DirTree* Dir1;
  QLabel* Label3;
  FileList* File1;
  QLabel* Label1;
  QLineEdit* Text1;
  QPushButton* Command3;  // "Refresh List", left
  QPushButton* Command1;  // "Extract Text !"
  QPushButton* cmdCount;
  QCheckBox* Check1;  // "Include Coordinates (X,Y)"

  QGroupBox* Frame2;
  DriveBox* Drive2;
  DirTree* Dir2;
  QLabel* Label4;
  FileList* File2;
  QLabel* Label2;
  QLineEdit* Text2;
  QCheckBox* chkFont;
  QLineEdit* txtFont;
  QLabel* Label5;
  QCheckBox* chkStyleFont;  // "Replace text style font:"
  QLineEdit* txtStyleFont;
  QCheckBox* chkEscape;      // "Write characters above U+00FF as \U+ escapes"
  QPushButton* Command2;     // "Re-Construct DXF"
  QPushButton* Command4;     // "Refresh List", right
  QPushButton* cmdOpen;      // "Open with MS Word"
  QPushButton* cmdPreview1;  // "Preview", left: the selected drawing
  QPushButton* cmdPreview2;  // "Preview", right: the selected trans1 file's drawings
  QPushButton* Command5;     // "< Same Path"

  QAction* munExtract;
  QAction* mnuReConstruct;
  QAction* mnuCount;
  QAction* mnuExit;
  QAction* mnuOptions;
  QAction* mnuDoc;
  QAction* mnuAbout;
  QAction* mnuSupport;

  frmSetup* setup() const { return frmSetup_; }
  // The status window, made (hidden, empty) when first needed.
  frmStatus* status();
  frmStatus* existingStatus() const { return frmStatus_; }
  frmAbout* existingAbout() const { return frmAbout_; }

  const QString& settingsFile() const { return settings_file_; }
  // Writes "last.txt" from the panes' folders and the Options boxes as they are now.
  void Guardar();

  FileSelection LeftSelection() const;
  FileSelection RightSelection() const;
  // Makes sure the main window is enabled and brings it to the front.
  void BringBack();

  // The commands of the buttons and menu items.
  void ExtractText();
  void ReconstructDxf();
  void CountWords();
  void OpenWithWord();
  // Opens the preview window for the first file selected in a pane.
  void Preview(const FileSelection& selection);
  // Shows the window for the first time as it was left: maximized, or at its size and place.
  void ShowAsLeft();
  void ShowOptions();
  void OpenDocumentation();
  void ShowAbout();
  void OpenSupport();
  void RefreshLeft();
  void RefreshRight();
  void SamePath();

  bool running() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class QtHost;
  void BuildControls();
  void BuildMenus();
  void ReadSettings(const ShellPaths& paths);
  void DriveChanged(DirTree* tree, const QString& chosen);
  template <typename Run>
  void Start(Run run);
  // Asks the system to open target; when it cannot, a box tells what (the target, named as the
  // user knows it) could not be opened, and why.
  void OpenOrTell(const QUrl& target, const QString& what);

  Desktop& desktop_;
  std::unique_ptr<QtHost> host_;
  QString program_folder_;
  QString settings_file_;
  QString default_folder_;
  std::map<QString, QString> drive_folders_;  // the last folder shown on each drive
  frmSetup* frmSetup_ = nullptr;
  QPointer<frmStatus> frmStatus_;
  QPointer<frmAbout> frmAbout_;
  bool running_ = false;
  InputGate gate_;
  Settings read_;  // the settings file as read at the start
};

// The box for a target the system could not open (what: the target as the user knows it): the
// cause in a line, the next step (a program to install, or the file or address to open by
// hand) and the system opener's output as its details.
BoxRequest OpenFailureBox(const QUrl& target, const QString& what, const OpenFailure& failure);

// Where Help > Documentation finds the manual: beside the program, or where the installation
// put it. Empty when it is in neither place.
QString DocumentationFile(const QString& program_folder);

}  // namespace verbadraft::shell
