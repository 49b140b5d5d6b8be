#include "shell/preview_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <filesystem>

#include "codec/error.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(PathOf(path), ec);
}

bool EndsWithNoCase(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i])
      return false;
  return true;
}

}  // namespace

PreviewFiles PreviewFilesFor(const std::string& selected) {
  std::string base;  // NAME, with its folder
  if (EndsWithNoCase(selected, "-trans1.txt") || EndsWithNoCase(selected, "-trans1.xlf"))
    base = selected.substr(0, selected.size() - 11);
  else if (EndsWithNoCase(selected, "-trans.dxf"))
    base = selected.substr(0, selected.size() - 10);
  else if (EndsWithNoCase(selected, ".dxf"))
    base = selected.substr(0, selected.size() - 4);
  else
    return {selected, {}, {}};
  PreviewFiles files;
  if (Exists(base + ".dxf")) files.source = base + ".dxf";
  if (Exists(base + "-trans.dxf")) files.translation = base + "-trans.dxf";
  if (files.source.empty() && files.translation.empty()) files.source = selected;
  if (!files.translation.empty() && Exists(base + "-trans-check.csv"))
    files.report = base + "-trans-check.csv";
  return files;
}

PictureView::PictureView(QWidget* parent) : QGraphicsView(parent) {
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  setBackgroundBrush(Qt::white);
}

void PictureView::wheelEvent(QWheelEvent* event) {
  const double factor = std::pow(1.0015, event->angleDelta().y());
  scale(factor, factor);
  emit viewChanged();
}

void PictureView::scrollContentsBy(int dx, int dy) {
  QGraphicsView::scrollContentsBy(dx, dy);
  emit viewChanged();
}

struct PreviewWindow::Half {
  std::string path;
  drawing::Geometry geometry;
  QByteArray svg;
  QSvgRenderer renderer;
  QGraphicsScene scene;
};

PreviewWindow::PreviewWindow(const PreviewFiles& files, QWidget* parent) : QWidget(parent) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmPreview"));
  if (!files.report.empty()) findings_ = drawing::ReadCheckReport(files.report);
  QStringList names;
  for (const std::string& path : {files.source, files.translation}) {
    if (path.empty()) continue;
    auto half = std::make_unique<Half>();
    half->path = path;
    half->geometry = drawing::ReadDrawing(path);
    const bool marked = path == files.translation;
    drawing::WriteSvg(half->geometry, marked ? findings_ : std::vector<drawing::Finding>{},
                      [&](std::string_view piece) {
                        half->svg.append(piece.data(), static_cast<qsizetype>(piece.size()));
                      });
    half->renderer.load(half->svg);
    // The picture in the scene's units: drawing units, y down, as the SVG's viewBox.
    auto* item = new QGraphicsSvgItem;
    item->setSharedRenderer(&half->renderer);
    const QRectF box = half->renderer.viewBoxF();
    const QSizeF size = half->renderer.defaultSize();
    item->setTransform(
        QTransform::fromScale(box.width() / size.width(), box.height() / size.height()));
    item->setPos(box.topLeft());
    half->scene.addItem(item);
    all_ = all_.united(box);
    names << QFileInfo(QString::fromStdString(path)).fileName();
    halves_.push_back(std::move(half));
  }
  if (!halves_.empty()) marks_ = drawing::MarksOf(halves_.back()->geometry, findings_);
  setWindowTitle(QStringLiteral("Preview - ") + names.join(QStringLiteral(" | ")));

  auto* splitter = new QSplitter(this);
  left_ = new PictureView(splitter);
  left_->setObjectName(QStringLiteral("viewSource"));
  left_->setScene(&halves_[0]->scene);
  if (halves_.size() > 1) {
    right_ = new PictureView(splitter);
    right_->setObjectName(QStringLiteral("viewTranslation"));
    right_->setScene(&halves_[1]->scene);
  }
  for (PictureView* v : {left_, right_}) {
    if (!v) continue;
    v->scene()->setSceneRect(
        all_.adjusted(-all_.width(), -all_.height(), all_.width(), all_.height()));
    connect(v, &PictureView::viewChanged, this, [this, v] { Follow(v); });
  }
  list_ = new QTreeWidget(splitter);
  list_->setObjectName(QStringLiteral("lstFindings"));
  list_->setHeaderLabels({QStringLiteral("Problem"), QStringLiteral("Source"),
                          QStringLiteral("Translation"), QStringLiteral("Detail")});
  list_->setRootIsDecorated(false);
  for (const drawing::Finding& f : findings_) {
    auto* row = new QTreeWidgetItem(
        {QString::fromStdString(f.problem), QString::fromStdString(f.source),
         QString::fromStdString(f.translation), QString::fromStdString(f.detail)});
    row->setForeground(0, QColor(QString::fromStdString(drawing::ProblemColor(f.problem))));
    list_->addTopLevelItem(row);
  }
  list_->setVisible(!findings_.empty());
  connect(list_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowFinding(list_->indexOfTopLevelItem(item)); });

  auto* fit = new QPushButton(QStringLiteral("Fit"), this);
  fit->setObjectName(QStringLiteral("cmdFit"));
  connect(fit, &QPushButton::clicked, this, &PreviewWindow::Fit);
  auto* save = new QPushButton(QStringLiteral("Save picture\u2026"), this);
  save->setObjectName(QStringLiteral("cmdSavePicture"));
  connect(save, &QPushButton::clicked, this, &PreviewWindow::AskAndSave);
  notes_ = new QLabel(this);
  std::size_t skipped = 0;
  QString details;
  for (const auto& half : halves_) {
    skipped += half->geometry.notes.size() + half->geometry.notes_left_out;
    for (const auto& n : half->geometry.notes)
      details += QString::fromStdString(half->path + ": line " + std::to_string(n.line) + ": " +
                                        n.what + "\n");
    if (half->geometry.extents.Empty())
      details += QString::fromStdString(half->path + ": nothing to draw\n");
  }
  notes_->setText(skipped             ? QStringLiteral("%1 objects could not be drawn").arg(skipped)
                  : details.isEmpty() ? QString()
                                      : QStringLiteral("Nothing to draw"));
  notes_->setToolTip(details.trimmed());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fit);
  buttons->addWidget(save);
  buttons->addWidget(notes_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 3);
  splitter->setStretchFactor(2, 2);
  resize(1200, 700);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::Follow(PictureView* leader) {
  if (following_) return;
  following_ = true;
  PictureView* other = leader == left_ ? right_ : left_;
  if (other) {
    other->setTransform(leader->transform());
    other->centerOn(leader->mapToScene(leader->viewport()->rect().center()));
  }
  following_ = false;
}

void PreviewWindow::Fit() {
  left_->fitInView(all_, Qt::KeepAspectRatio);
  Follow(left_);
}

void PreviewWindow::ShowFinding(int row) {
  if (row < 0 || row >= static_cast<int>(findings_.size())) return;
  for (const drawing::Mark& m : marks_) {
    if (m.finding != &findings_[row]) continue;
    // The text with room around it, so that its neighbours show what it stands beside.
    const QRectF r(m.x, m.y, m.width, m.height);
    const double side = std::max(r.width(), r.height()) * 3;
    left_->fitInView(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                     Qt::KeepAspectRatio);
    Follow(left_);
    return;
  }
}

void PreviewWindow::SavePicture(const std::string& path) const {
  const Half& half = *halves_.back();
  if (!EndsWithNoCase(path, ".png")) {
    drawing::WriteSvgFile(half.geometry,
                          &half == halves_[0].get() ? std::vector<drawing::Finding>{} : findings_,
                          path);
    return;
  }
  QSize size = half.renderer.defaultSize();
  size.scale(3000, 3000, Qt::KeepAspectRatio);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const_cast<QSvgRenderer&>(half.renderer).render(&painter);
  painter.end();
  if (!image.save(QString::fromStdString(path), "PNG"))
    throw Error("the picture could not be written", path);
}

void PreviewWindow::AskAndSave() {
  const QString chosen = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save picture"),
      QString::fromStdString(halves_.back()->path)
          .replace(QStringLiteral(".dxf"), QStringLiteral(".svg"), Qt::CaseInsensitive),
      QStringLiteral("SVG picture (*.svg);;PNG picture (*.png)"));
  if (chosen.isEmpty()) return;
  try {
    SavePicture(chosen.toStdString());
  } catch (const Error& e) {
    QMessageBox::warning(this, QStringLiteral("Verbadraft"), QString::fromStdString(e.Describe()));
  }
}

}  // namespace verbadraft
