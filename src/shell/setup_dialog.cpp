#include "shell/setup_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "shell/twips.h"

namespace verbadraft::shell {

int StateNumber(Qt::CheckState state) {
  switch (state) {
    case Qt::Unchecked:
      return 0;
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
  }
  return 0;
}

void SetState(QCheckBox* box, int state) {
  // The grey state can come from the file; a click on a grey box then clears it, and the box
  // goes back to two states.
  box->setTristate(state == 2);
  box->setCheckState(state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked);
}

namespace {

QCheckBox* Box(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  QObject::connect(box, &QCheckBox::clicked, box, [box] {
    if (box->isTristate() && box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
  });
  return box;
}

}  // namespace

frmSetup::frmSetup(std::function<void()> Guardar, std::function<void()> bring_main_back)
    : QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Guardar_(std::move(Guardar)),
      bring_main_back_(std::move(bring_main_back)) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Options"));
  setFont(Tahoma(9.75));
  setFixedSize(TwipSize(5805, 7095));
  setModal(false);

  Frame1 = new QGroupBox(QStringLiteral("Word Count"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Place(Frame1, 120, 240, 5535, 1215);
  Frame2 = new QGroupBox(QStringLiteral("Extract Text From DXF Objects "), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Place(Frame2, 120, 1680, 5535, 2895);

  chkNumbers =
      Box("chkNumbers", QStringLiteral("Ignore words witn numbers in the word-count"), this);
  Place(chkNumbers, 360, 720, 4335, 375);
  // What a repeated word costs in the quote analysis, against a new one.
  lblWeight = new QLabel(QStringLiteral("Repeated words count"), this);
  lblWeight->setObjectName(QStringLiteral("lblWeight"));
  Place(lblWeight, 360, 1095, 2280, 300);
  spnWeight = new QSpinBox(this);
  spnWeight->setObjectName(QStringLiteral("spnWeight"));
  spnWeight->setRange(0, 100);
  spnWeight->setValue(30);
  spnWeight->setSuffix(QStringLiteral(" %"));
  Place(spnWeight, 2640, 1065, 960, 330);
  lblWeightUnit = new QLabel(QStringLiteral("of a new word"), this);
  lblWeightUnit->setObjectName(QStringLiteral("lblWeightUnit"));
  Place(lblWeightUnit, 3720, 1095, 1800, 300);
  chkMTEXT = Box("chkMTEXT", QStringLiteral("MTEXT"), this);
  Place(chkMTEXT, 360, 2160, 3735, 375);
  chkDTEXT = Box("chkDTEXT", QStringLiteral("DTEXT"), this);
  Place(chkDTEXT, 360, 2640, 3375, 495);
  chkOtros = Box("chkOtros", QStringLiteral("All Other Objects"), this);
  Place(chkOtros, 360, 3120, 1935, 495);
  chkAnnotations =
      Box("chkAnnotations", QStringLiteral("Multileaders, tables and dimensions"), this);
  Place(chkAnnotations, 360, 3600, 4935, 495);
  Frame3 = new QGroupBox(QStringLiteral("Translation File"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Place(Frame3, 120, 4680, 5535, 1575);
  optPair = new QRadioButton(QStringLiteral("Text file pair (trans1.txt)"), this);
  optPair->setObjectName(QStringLiteral("optPair"));
  Place(optPair, 360, 5040, 4935, 375);
  optXliff = new QRadioButton(QStringLiteral("XLIFF 1.2 (trans1.xlf)"), this);
  optXliff->setObjectName(QStringLiteral("optXliff"));
  Place(optXliff, 360, 5400, 4935, 375);
  // For the CAT tools that offer no unit without a target (OmegaT 3.6).
  chkCopySource =
      Box("chkCopySource", QStringLiteral("XLIFF targets start as copies of the source"), this);
  Place(chkCopySource, 600, 5760, 4935, 375);
  optPair->setChecked(true);
  chkNumbers->setChecked(true);
  chkMTEXT->setChecked(true);
  chkDTEXT->setChecked(true);
  chkAnnotations->setChecked(true);

  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(false);
  Place(cmdCancel, 2040, 6360, 1695, 615);
  Command4 = new QPushButton(QStringLiteral("Apply Changes"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command4->setDefault(true);
  Place(Command4, 3960, 6360, 1695, 615);

  connect(Command4, &QPushButton::clicked, this, &frmSetup::Apply);
  connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::Cancel);
}

void frmSetup::ShowDialog(const QWidget* centre_over) {
  if (!placed_ && centre_over != nullptr) {
    QRect owner = centre_over->frameGeometry();
    move(owner.center() - QPoint(width() / 2, height() / 2));
    placed_ = true;
  }
  numbers = chkNumbers->checkState();
  mtext = chkMTEXT->checkState();
  dtext = chkDTEXT->checkState();
  otros = chkOtros->checkState();
  annotations = chkAnnotations->checkState();
  translation_file_ = TranslationFile();
  copy_source_ = chkCopySource->isChecked();
  weight_ = spnWeight->value();
  show();
  raise();
  activateWindow();
}

void frmSetup::Apply() {
  Guardar_();
  hide();
  bring_main_back_();
}

void frmSetup::Cancel() {
  SetState(chkNumbers, StateNumber(numbers));
  SetState(chkMTEXT, StateNumber(mtext));
  SetState(chkDTEXT, StateNumber(dtext));
  SetState(chkOtros, StateNumber(otros));
  SetState(chkAnnotations, StateNumber(annotations));
  SetTranslationFile(translation_file_);
  chkCopySource->setChecked(copy_source_);
  spnWeight->setValue(weight_);
  hide();
  bring_main_back_();
}

void frmSetup::closeEvent(QCloseEvent* event) {
  // The close box is Cancel; the dialog stays, hidden, holding the options.
  event->ignore();
  Cancel();
}

void frmSetup::keyPressEvent(QKeyEvent* event) {
  // Escape is no shortcut for Cancel here: a dialog would otherwise close on it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace verbadraft::shell
