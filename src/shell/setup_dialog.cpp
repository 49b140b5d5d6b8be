/*
 * Builds the Options dialog at fixed places and keeps the options between runs. The dialog is
 * hidden rather than closed, so its widgets are the stored values. ShowDialog takes a snapshot of
 * every widget into the private members. Apply checks the typed languages, shows them in their
 * normal form, calls Guardar_ and hides the dialog. Cancel, which the close box also reaches,
 * writes the snapshot back. Languages are shown as "name — tag" and read back through Typed and
 * Checked. StateNumber and SetState convert between check states and the settings file's 0, 1 and
 * 2.
 */
#include "shell/setup_dialog.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include "roundtrip/languages.h"
#include "shell/settings.h"
#include "shell/twips.h"

namespace verbadraft::shell {

// The return after the switch covers values outside the three enumerators.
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

// Any number other than 1 or 2 reads as unchecked.
void SetState(QCheckBox* box, int state) {
  // The grey state can come from the file; a click on a grey box then clears it, and the box
  // goes back to two states.
  box->setTristate(state == 2);
  box->setCheckState(state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked);
}

namespace {

// A box loaded grey goes to Checked on its first click; the lambda then turns the third state off,
// so later clicks only toggle between two states.
QCheckBox* Box(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  QObject::connect(box, &QCheckBox::clicked, box, [box] {
    if (box->isTristate() && box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
  });
  return box;
}

// This text, rather than an empty item, stands for the source taken from the drawing. Typed maps
// it back to empty.
constexpr const char* kFromDrawing = "from the drawing";

// Common tags of the languages drawings are translated between; any other may be typed.
const char* const kLanguages[] = {
    "en-US", "en-GB", "de-DE", "fr-FR", "es-ES", "it-IT", "pt-BR", "pt-PT", "nl-NL", "sv-SE",
    "da-DK", "nb-NO", "fi-FI", "pl-PL", "cs-CZ", "hu-HU", "ro-RO", "ru-RU", "uk-UA", "el-GR",
    "tr-TR", "ar-SA", "he-IL", "ja-JP", "zh-CN", "zh-TW", "ko-KR", "th-TH", "vi-VN"};

// Between a language's name and its tag in the boxes.
const QString kNameTagSeparator = QStringLiteral(" \u2014 ");

// A tag as the boxes show it: "German (Germany) — de-DE"; a tag ICU has no name for as it is.
QString WithName(const QString& tag) {
  const std::string name = LanguageName(tag.toStdString());
  return name.empty() ? tag : QString::fromStdString(name) + kNameTagSeparator + tag;
}

// What a box holds, without the name shown before the tag: empty for "from the drawing".
QString Typed(const QComboBox* box) {
  // Cuts at the last separator, so "German (Germany) — de-DE" gives "de-DE". A bare tag that was
  // typed has no separator and is returned trimmed.
  QString text = box->currentText().trimmed();
  if (text == QLatin1String(kFromDrawing)) return {};
  const qsizetype cut = text.lastIndexOf(kNameTagSeparator);
  return cut < 0 ? text : text.mid(cut + kNameTagSeparator.size()).trimmed();
}

// Gives empty for text that is no tag, since Apply treats an empty tag from CheckLanguageTag as a
// refusal.
QString Checked(const QString& typed) {
  return QString::fromStdString(CheckLanguageTag(typed.toStdString()).tag);
}

// The box is editable with NoInsert, so a typed value never joins the list. The first item is
// "from the drawing" for the source and empty for the target.
QComboBox* LanguageBox(const char* name, const QString& first, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItem(first);
  for (const char* tag : kLanguages) box->addItem(WithName(QString::fromLatin1(tag)));
  // The list opens as wide as its longest name, beyond the box where needed.
  box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
  return box;
}

}  // namespace

// The widget defaults set below match the defaults of Settings and of the private snapshot
// members: the numbers, MTEXT, DTEXT and annotations boxes checked, fitting on at 70, a weight of
// 30 and the text pair. A Cancel before any ShowDialog therefore puts the same values back.
frmSetup::frmSetup(std::function<void()> Guardar, std::function<void()> bring_main_back,
                   std::function<void(const QString&)> refuse)
    : QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Guardar_(std::move(Guardar)),
      bring_main_back_(std::move(bring_main_back)),
      refuse_(std::move(refuse)) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Options"));
  setFont(Tahoma(9.75));
  setFixedSize(TwipSize(5805, 11055));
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
  Frame4 = new QGroupBox(QStringLiteral("Re-Construct DXF"), this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  Place(Frame4, 120, 6360, 5535, 735);
  chkFit = Box("chkFit", QStringLiteral("Fit longer translations, down to"), this);
  Place(chkFit, 360, 6660, 3135, 375);
  spnFitMin = new QSpinBox(this);
  spnFitMin->setObjectName(QStringLiteral("spnFitMin"));
  spnFitMin->setRange(1, 100);
  spnFitMin->setValue(70);
  Place(spnFitMin, 3540, 6660, 855, 345);
  lblFitMin = new QLabel(QStringLiteral("% width"), this);
  lblFitMin->setObjectName(QStringLiteral("lblFitMin"));
  Place(lblFitMin, 4440, 6690, 1095, 315);
  chkFit->setChecked(true);
  optPair->setChecked(true);
  chkNumbers->setChecked(true);
  chkMTEXT->setChecked(true);
  chkDTEXT->setChecked(true);
  chkAnnotations->setChecked(true);

  Frame5 = new QGroupBox(QStringLiteral("XLIFF Languages"), this);
  Frame5->setObjectName(QStringLiteral("Frame5"));
  Place(Frame5, 120, 7200, 5535, 1275);
  // The boxes take the width the names need beside their tags.
  lblSource = new QLabel(QStringLiteral("Source language"), this);
  lblSource->setObjectName(QStringLiteral("lblSource"));
  Place(lblSource, 360, 7560, 1695, 315);
  cboSource = LanguageBox("cboSource", QString::fromLatin1(kFromDrawing), this);
  Place(cboSource, 2040, 7530, 3375, 345);
  lblTarget = new QLabel(QStringLiteral("Target language"), this);
  lblTarget->setObjectName(QStringLiteral("lblTarget"));
  Place(lblTarget, 360, 7980, 1695, 315);
  cboTarget = LanguageBox("cboTarget", QString(), this);
  Place(cboTarget, 2040, 7950, 3375, 345);
  lblSource->setBuddy(cboSource);
  lblTarget->setBuddy(cboTarget);

  // Earlier translations of the drawings (XLIFF, TMX, trans1 text files): extraction carries
  // them over, Count Words quotes against them.
  Frame6 = new QGroupBox(QStringLiteral("Earlier translations"), this);
  Frame6->setObjectName(QStringLiteral("Frame6"));
  Place(Frame6, 120, 8580, 5535, 1575);
  lstEarlier = new QListWidget(this);
  lstEarlier->setObjectName(QStringLiteral("lstEarlier"));
  lstEarlier->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Place(lstEarlier, 360, 8880, 3855, 1095);
  cmdAddEarlier = new QPushButton(QStringLiteral("Add..."), this);
  cmdAddEarlier->setObjectName(QStringLiteral("cmdAddEarlier"));
  // With auto-default off on every other button, Enter goes to Command4, the default button.
  cmdAddEarlier->setAutoDefault(false);
  Place(cmdAddEarlier, 4320, 8880, 1215, 375);
  cmdRemoveEarlier = new QPushButton(QStringLiteral("Remove"), this);
  cmdRemoveEarlier->setObjectName(QStringLiteral("cmdRemoveEarlier"));
  cmdRemoveEarlier->setAutoDefault(false);
  Place(cmdRemoveEarlier, 4320, 9360, 1215, 375);
  // A cancelled file dialog returns no files and leaves the list as it was. A file already listed,
  // compared by its exact text, is not added twice.
  connect(cmdAddEarlier, &QPushButton::clicked, this, [this] {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Earlier translations"), QString(),
        QStringLiteral("Translation files (*.xlf *.xliff *.tmx *-trans1.txt);;All files (*)"));
    QStringList all = EarlierFiles();
    for (const QString& file : files)
      if (!all.contains(file)) all.append(file);
    SetEarlierFiles(all);
  });
  connect(cmdRemoveEarlier, &QPushButton::clicked, this, [this] {
    // Deleting a QListWidgetItem also removes it from the list.
    for (QListWidgetItem* item : lstEarlier->selectedItems()) delete item;
  });

  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(false);
  Place(cmdCancel, 2040, 10320, 1695, 615);
  Command4 = new QPushButton(QStringLiteral("Apply Changes"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command4->setDefault(true);
  Place(Command4, 3960, 10320, 1695, 615);

  connect(Command4, &QPushButton::clicked, this, &frmSetup::Apply);
  connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::Cancel);
}

// Centres over the owner only the first time; after that the dialog keeps wherever the user moved
// it. The snapshot is taken again on every show, so Cancel undoes only the changes made since this
// one.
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
  fit_ = chkFit->checkState();
  fit_minimum_ = spnFitMin->value();
  source_language_ = SourceLanguage();
  target_language_ = TargetLanguage();
  copy_source_ = chkCopySource->isChecked();
  weight_ = spnWeight->value();
  earlier_ = EarlierFiles();
  show();
  raise();
  activateWindow();
}

QString frmSetup::SourceLanguage() const { return Checked(Typed(cboSource)); }

QString frmSetup::TargetLanguage() const { return Checked(Typed(cboTarget)); }

// An empty source shows "from the drawing"; an empty target shows a blank box.
void frmSetup::SetLanguages(const QString& source, const QString& target) {
  cboSource->setEditText(source.isEmpty() ? QString::fromLatin1(kFromDrawing) : WithName(source));
  cboTarget->setEditText(target.isEmpty() ? QString() : WithName(target));
}

// An empty entry means "from the drawing" or no target and is accepted. Only the first bad box is
// refused, and the dialog stays open.
void frmSetup::Apply() {
  // A language typed wrong would make an XLIFF file that CAT tools refuse: the dialog stays
  // open on it and says which form a tag takes.
  for (QComboBox* box : {cboSource, cboTarget}) {
    const QString typed = Typed(box);
    if (typed.isEmpty()) continue;
    const LanguageTag tag = CheckLanguageTag(typed.toStdString());
    if (!tag.tag.empty()) continue;
    box->setFocus();
    box->lineEdit()->selectAll();
    refuse_(QString::fromStdString(tag.problem));
    return;
  }
  // Writes the checked tags back in their "name — tag" form before Guardar_ saves, so the boxes
  // show what was stored.
  SetLanguages(SourceLanguage(), TargetLanguage());
  Guardar_();
  hide();
  bring_main_back_();
}

// The check boxes are restored through StateNumber and SetState, so a grey state from the snapshot
// comes back with the third state allowed again.
void frmSetup::Cancel() {
  SetState(chkNumbers, StateNumber(numbers));
  SetState(chkMTEXT, StateNumber(mtext));
  SetState(chkDTEXT, StateNumber(dtext));
  SetState(chkOtros, StateNumber(otros));
  SetState(chkAnnotations, StateNumber(annotations));
  SetTranslationFile(translation_file_);
  chkFit->setCheckState(fit_);
  spnFitMin->setValue(fit_minimum_);
  SetLanguages(source_language_, target_language_);
  chkCopySource->setChecked(copy_source_);
  spnWeight->setValue(weight_);
  SetEarlierFiles(earlier_);
  hide();
  bring_main_back_();
}

// The files are returned in the list's order, top first.
QStringList frmSetup::EarlierFiles() const {
  QStringList files;
  for (int i = 0; i < lstEarlier->count(); ++i) files.append(lstEarlier->item(i)->text());
  return files;
}

void frmSetup::SetEarlierFiles(const QStringList& files) {
  lstEarlier->clear();
  lstEarlier->addItems(files);
}

// Ignoring the event keeps the dialog alive; Cancel then restores the snapshot and hides it.
void frmSetup::closeEvent(QCloseEvent* event) {
  // The close box is Cancel; the dialog stays, hidden, holding the options.
  event->ignore();
  Cancel();
}

// Escape would otherwise go to QDialog's reject, which hides the dialog without restoring the
// snapshot. Every other key, Enter among them, still goes to QDialog.
void frmSetup::keyPressEvent(QKeyEvent* event) {
  // Escape is no shortcut for Cancel here: a dialog would otherwise close on it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace verbadraft::shell
