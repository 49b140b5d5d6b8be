// frmSetup, the Options dialog: five check boxes, the choice of the translation file and the
// XLIFF languages that are, with three boxes of the main window, the options the runs read at
// the moment they need them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>

namespace verbadraft::shell {

class frmSetup : public QDialog {
  Q_OBJECT
 public:
  // Guardar writes "last.txt"; bring_main_back makes sure the main window is enabled and
  // brings it to the front; refuse tells why a language typed is not taken.
  frmSetup(std::function<void()> Guardar, std::function<void()> bring_main_back,
           std::function<void(const QString&)> refuse);

  QGroupBox* Frame1;  // "Word Count"
  QCheckBox* chkNumbers;
  QLabel* lblWeight;      // "Repeated words count"
  QSpinBox* spnWeight;    // the repetition weight, 0 to 100 %
  QLabel* lblWeightUnit;  // "% of a new word"
  QGroupBox* Frame2;      // "Extract Text From DXF Objects "
  QCheckBox* chkMTEXT;
  QCheckBox* chkDTEXT;
  QCheckBox* chkOtros;
  QCheckBox* chkAnnotations;  // "Multileaders, tables and dimensions"
  QGroupBox* Frame3;          // "Translation File"
  QRadioButton* optPair;      // "Text file pair (trans1.txt)"
  QRadioButton* optXliff;     // "XLIFF 1.2 (trans1.xlf)"
  QGroupBox* Frame4;          // "Re-Construct DXF"
  QCheckBox* chkFit;          // "Fit longer translations, down to"
  QSpinBox* spnFitMin;        // N, in percent
  QLabel* lblFitMin;          // "% width"
  QGroupBox* Frame5;          // "XLIFF Languages"
  QLabel* lblSource;          // "Source language"
  QComboBox* cboSource;       // "German (Germany) — de-DE", a tag, or "from the drawing"
  QLabel* lblTarget;          // "Target language"
  QComboBox* cboTarget;       // "German (Germany) — de-DE", a tag, or empty for none
  QCheckBox* chkCopySource;   // "XLIFF targets start as copies of the source"
  QGroupBox* Frame6;          // "Earlier translations"
  QListWidget* lstEarlier;    // the files extraction and Count Words take matches from
  QPushButton* cmdAddEarlier;     // "Add..."
  QPushButton* cmdRemoveEarlier;  // "Remove"
  QPushButton* cmdCancel;
  QPushButton* Command4;  // "Apply Changes"

  // The earlier translation files in the list, and a new list of them.
  QStringList EarlierFiles() const;
  void SetEarlierFiles(const QStringList& files);

  // Shows the dialog and takes the boxes' states, which Cancel puts back.
  void ShowDialog(const QWidget* centre_over);
  void Apply();
  void Cancel();
  // The translation file extraction writes, as the settings file keeps it: 0 for the text
  // pair, 1 for XLIFF.
  int TranslationFile() const { return optXliff->isChecked() ? 1 : 0; }
  void SetTranslationFile(int kind) { (kind == 1 ? optXliff : optPair)->setChecked(true); }
  // The XLIFF languages as typed or chosen: a tag as BCP 47 writes it, or empty (the source
  // from the drawing, no target; also while the text typed is no tag).
  QString SourceLanguage() const;
  QString TargetLanguage() const;
  // Shows each tag with its name, "German (Germany) — de-DE".
  void SetLanguages(const QString& source, const QString& target);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> Guardar_;
  std::function<void()> bring_main_back_;
  std::function<void(const QString&)> refuse_;
  Qt::CheckState numbers = Qt::Checked, mtext = Qt::Checked, dtext = Qt::Checked,
                 otros = Qt::Unchecked, annotations = Qt::Checked;
  int translation_file_ = 0;
  Qt::CheckState fit_ = Qt::Checked;
  int fit_minimum_ = 70;
  QString source_language_, target_language_;
  bool copy_source_ = false;
  int weight_ = 30;
  QStringList earlier_;
  bool placed_ = false;
};

// A box state as the settings file writes it (0, 1 or 2) and back.
int StateNumber(Qt::CheckState state);
void SetState(QCheckBox* box, int state);

}  // namespace verbadraft::shell
