/*
 * Opens a preview of a drawing and its translation. It first works out which files belong
 * together, then reads them on a QThread that builds each half's geometry, SVG renderer and
 * overview image. Back on the window's thread, each half goes into its own scene shown in a
 * PictureView. Follow keeps the views in step and restarts a rest timer whose timeout asks each
 * picture to render sharp where shown. The check report's findings are listed beside the views
 * and, when chosen, zoom them to their text. The reader polls an atomic flag to stop, which the
 * destructor sets before it waits for the thread.
 */
#include "shell/preview_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QSvgRenderer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>

#include "codec/error.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"
#include "shell/picture_item.h"

namespace verbadraft {

namespace {

// True only for a non-empty path naming a regular file; a filesystem error goes into ec and counts
// as absent instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(PathOf(path), ec);
}

// Only s is lowered, so end must be given in lower case: "PLAN.DXF" ends with ".dxf", but nothing
// ends with ".DXF".
bool EndsWithNoCase(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i])
      return false;
  return true;
}

}  // namespace

// "-trans.dxf" must be tested before ".dxf", or "plan-trans.dxf" would give the base "plan-trans".
// For example, "a/plan-trans1.txt" loses its 11 characters to give "a/plan", then gets
// "a/plan.dxf" and "a/plan-trans.dxf" where they exist.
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
  // With neither neighbour found, the selection itself is shown, so the result always names at
  // least one file.
  if (files.source.empty() && files.translation.empty()) files.source = selected;
  // The report is taken only beside a translation, whose picture its findings mark.
  if (!files.translation.empty() && Exists(base + "-trans-check.csv"))
    files.report = base + "-trans-check.csv";
  return files;
}

PictureView::PictureView(QWidget* parent) : QGraphicsView(parent) {
  // A drag scrolls the view, which reaches scrollContentsBy and so emits viewChanged.
  setDragMode(QGraphicsView::ScrollHandDrag);
  // Keeps the scene point under the pointer fixed while wheelEvent scales.
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  setBackgroundBrush(Qt::white);
}

void PictureView::wheelEvent(QWheelEvent* event) {
  // Set before scaling, so FitUnlessMoved stops refitting once the user has zoomed.
  moved_ = true;
  // A usual wheel notch of 120 gives 1.0015^120 ≈ 1.197, about a fifth larger. A negative delta
  // gives the reciprocal, so the same notches back return to the same scale.
  const double factor = std::pow(1.0015, event->angleDelta().y());
  scale(factor, factor);
  emit viewChanged();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  moved_ = true;
  QGraphicsView::mousePressEvent(event);
}

// Drags, scroll bars and centerOn all come through here, including the centerOn that Follow does
// on the other view.
void PictureView::scrollContentsBy(int dx, int dy) {
  QGraphicsView::scrollContentsBy(dx, dy);
  emit viewChanged();
}

struct PreviewWindow::Half {
  std::string path;
  drawing::Geometry geometry;
  std::shared_ptr<SharedSvg> svg;
  QRectF box;  // the SVG's viewBox: drawing units, y down
  PictureTile overview;
  // Made on the window's thread, where a scene must live; the rest on the reading thread.
  std::unique_ptr<QGraphicsScene> scene;
  // The view's scene deletes it; the pointer stays valid as long as scene does.
  PictureItem* picture = nullptr;  // owned by the scene
};

namespace {

// The whole picture is rendered with the drawing, a quarter larger than it would fill its half
// of the window: shown at once, sharp enough when fitted (so not rendered again then), and under
// the sharp part wherever that does not reach while the user drags.
constexpr double kOverviewMargin = 1.25;

}  // namespace

PreviewWindow::PreviewWindow(const PreviewFiles& files, QWidget* parent) : QWidget(parent) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmPreview"));
  // Read is handed findings_ on the reading thread, so the list is filled here, before the thread
  // starts.
  if (!files.report.empty()) findings_ = drawing::ReadCheckReport(files.report);
  std::vector<std::string> paths;
  QStringList names;
  for (const std::string& path : {files.source, files.translation}) {
    if (path.empty()) continue;
    // What is no text drawing at all is told at once; the reading itself waits for the thread.
    RefuseNonTextDrawing(path);
    paths.push_back(path);
    names << QFileInfo(QString::fromStdString(path)).fileName();
  }
  setWindowTitle(QStringLiteral("Preview - ") + names.join(QStringLiteral(" | ")));

  auto* splitter = new QSplitter(this);
  left_ = new PictureView(splitter);
  left_->setObjectName(QStringLiteral("viewSource"));
  // A second view exists only when both files do. Otherwise right_ stays null, which Follow,
  // FitUnlessMoved and Sharpen check.
  if (paths.size() > 1) {
    right_ = new PictureView(splitter);
    right_->setObjectName(QStringLiteral("viewTranslation"));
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

  fit_ = new QPushButton(QStringLiteral("Fit"), this);
  fit_->setObjectName(QStringLiteral("cmdFit"));
  connect(fit_, &QPushButton::clicked, this, &PreviewWindow::Fit);
  save_ = new QPushButton(QStringLiteral("Save picture\u2026"), this);
  save_->setObjectName(QStringLiteral("cmdSavePicture"));
  connect(save_, &QPushButton::clicked, this, &PreviewWindow::AskAndSave);
  // Enabled by Show. Before that, halves_ is empty, and AskAndSave would read halves_.back().
  fit_->setEnabled(false);
  save_->setEnabled(false);
  notes_ =
      new QLabel(QStringLiteral("Reading %1\u2026").arg(names.join(QStringLiteral(", "))), this);
  progress_ = new QProgressBar(this);
  // Permille, matching the figures Read posts.
  progress_->setRange(0, 1000);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  // Closing deletes the window (WA_DeleteOnClose), and the destructor stops the thread.
  connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fit_);
  buttons->addWidget(save_);
  buttons->addWidget(notes_, 1);
  buttons->addWidget(progress_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  // The list opens wide enough for its columns (each up to 260 pixels) and keeps that width
  // when the window is resized: the pictures take the change.
  splitter->setStretchFactor(2, 0);
  splitter->setCollapsible(splitter->indexOf(list_), false);
  // Summed from the frame, scroll bar and capped columns. For example, frame 1 + bar 15 + columns
  // 120, 260, 260 and 200 gives 857.
  int list_width = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < list_->columnCount(); ++c) {
    list_->resizeColumnToContents(c);
    list_->setColumnWidth(c, std::min(list_->columnWidth(c), 260));
    list_width += list_->columnWidth(c);
  }
  resize(1200, 700);
  if (!findings_.empty()) {
    // At 1200 wide, 857 is cut to 600, leaving 300 to each of two pictures, or 600 to one.
    list_width = std::min(list_width, width() / 2);
    const int picture = (width() - list_width) / static_cast<int>(paths.size());
    QList<int> sizes(static_cast<qsizetype>(paths.size()), picture);
    sizes << list_width;
    splitter->setSizes(sizes);
  }
  // Escape and Ctrl+W close it, as they close a document's window.
  for (const QKeySequence keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  // The pictures are rendered sharp at their zoom once the wheel and the mouse rest.
  rest_ = new QTimer(this);
  rest_->setSingleShot(true);
  // Each Follow restarts this single-shot timer, so Sharpen runs once, 150 ms after the last move.
  rest_->setInterval(150);
  connect(rest_, &QTimer::timeout, this, &PreviewWindow::Sharpen);
  // Everything the lambda uses is captured by value, since it runs after the constructor returns.
  // The half size is in device pixels: 1200×700 split in two at ratio 2 gives 1200×1400.
  reader_.reset(
      QThread::create([this, paths, translation = files.translation,
                       half = QSizeF(width() / static_cast<double>(paths.size()), height()) *
                              devicePixelRatioF()] { Read(paths, translation, half); }));
  reader_->start();
}

PreviewWindow::~PreviewWindow() {
  // The thread stops at its next question whether to go on; what it posted after that is
  // dropped with the window.
  cancelled_ = true;
  // Read touches members (findings_, cancelled_) until it returns, so the window must outlive it.
  reader_->wait();
}

// All halves are built into one shared vector and handed to Show only when every file is done. A
// cancel returns without posting anything.
void PreviewWindow::Read(const std::vector<std::string>& paths, const std::string& translation,
                         QSizeF half_size) {
  auto halves = std::make_shared<Halves>();
  try {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      auto half = std::make_unique<Half>();
      half->path = paths[i];
      const double files = static_cast<double>(paths.size());
      int shown = -1;
      // share runs from 0 to 1 within the current file: the second of two files, half read, gives
      // (1+0.5)/2×1000 = 750. Only changed values are posted, so at most about 1000 updates are
      // queued. Returning false asks ReadDrawing to stop, which may end in the Cancelled caught
      // below.
      half->geometry = drawing::ReadDrawing(paths[i], drawing::kWorkBudget, [&](double share) {
        const int permille = static_cast<int>((i + share) / files * 1000);
        if (permille != shown) {
          shown = permille;
          QMetaObject::invokeMethod(
              this, [this, permille] { progress_->setValue(permille); }, Qt::QueuedConnection);
        }
        return !cancelled_;
      });
      if (cancelled_) return;
      QByteArray svg;
      // Only the translation's SVG carries the finding marks.
      const bool marked = paths[i] == translation;
      drawing::WriteSvg(half->geometry, marked ? findings_ : std::vector<drawing::Finding>{},
                        [&](std::string_view piece) {
                          svg.append(piece.data(), static_cast<qsizetype>(piece.size()));
                        });
      if (cancelled_) return;
      half->svg = std::make_shared<SharedSvg>();
      half->svg->renderer = std::make_unique<QSvgRenderer>();
      half->svg->renderer->load(svg);
      // The SVG text is dropped once loaded, before the overview is rendered.
      svg.clear();
      half->box = half->svg->renderer->viewBoxF();
      // An invalid renderer or empty viewBox leaves the overview default: scale 0 and a null
      // image.
      if (half->svg->renderer->isValid() && !half->box.isEmpty())
        half->overview =
            RenderTile(*half->svg, half->box, half->box,
                       kOverviewMargin * std::min(half_size.width() / half->box.width(),
                                                  half_size.height() / half->box.height()),
                       16e6);
      if (cancelled_) return;
      // An object can only be pushed to another thread from the one it lives in, so this is done
      // here. Afterwards the renderer belongs to the window's thread, where Show and the picture
      // items use it.
      half->svg->renderer->moveToThread(QCoreApplication::instance()->thread());
      halves->push_back(std::move(half));
    }
    // The shared pointer keeps the halves alive until the queued Show runs and moves them out.
    QMetaObject::invokeMethod(
        this, [this, halves] { Show(*halves); }, Qt::QueuedConnection);
  } catch (const drawing::Cancelled&) {
  } catch (const Error& e) {
    // The cause is copied into the lambda, because e dies with this handler.
    QMetaObject::invokeMethod(
        this, [this, cause = e.Describe()] { Refuse(cause); }, Qt::QueuedConnection);
  } catch (const std::bad_alloc&) {
    QMetaObject::invokeMethod(
        this, [this] { Refuse("the memory ran out while the picture was made"); },
        Qt::QueuedConnection);
  }
}

void PreviewWindow::Refuse(const std::string& cause) {
  QMessageBox::warning(this, QStringLiteral("Verbadraft"),
                       QString::fromStdString("This file cannot be previewed:\r\n" + cause));
  close();
}

// Runs on the window's thread, where each scene must be made.
void PreviewWindow::Show(Halves& halves) {
  halves_ = std::move(halves);
  for (auto& half : halves_) {
    // The picture in the scene's units: drawing units, y down, as the SVG's viewBox.
    half->picture = new PictureItem(half->svg, half->box, std::move(half->overview));
    half->scene = std::make_unique<QGraphicsScene>();
    half->scene->addItem(half->picture);
    // all_ starts null, and uniting with a null rectangle yields the other, so it ends as the box
    // covering every half.
    all_ = all_.united(half->box);
  }
  // Marks come from the last half: the translation when two are shown.
  if (!halves_.empty()) marks_ = drawing::MarksOf(halves_.back()->geometry, findings_);
  for (std::size_t i = 0; i < halves_.size() && i < 2; ++i) {
    PictureView* v = i == 0 ? left_ : right_;
    if (!v) continue;
    v->setScene(halves_[i]->scene.get());
    // Padded by all_'s own width and height on every side (100×50 becomes 300×150), so the picture
    // can be dragged well past its edges. Both scenes get the same rectangle, so copying one
    // view's transform and centre to the other lines them up.
    v->scene()->setSceneRect(
        all_.adjusted(-all_.width(), -all_.height(), all_.width(), all_.height()));
    connect(v, &PictureView::viewChanged, this, [this, v] { Follow(v); });
  }

  std::size_t skipped = 0;
  QString details;
  for (const auto& half : halves_) {
    skipped += half->geometry.notes.size() + half->geometry.notes_left_out;
    for (const auto& n : half->geometry.notes)
      details += QString::fromStdString(half->path + ": " +
                                        (n.line ? "line " + std::to_string(n.line) + ": " : "") +
                                        n.what + "\n");
    if (half->geometry.extents.Empty())
      details += QString::fromStdString(half->path + ": nothing to draw\n");
    if (!half->svg->renderer->isValid())
      details += QString::fromStdString(half->path + ": the picture cannot be shown\n");
  }
  // A count when objects were skipped; otherwise "Nothing to draw" when some half had nothing to
  // draw or an invalid picture; otherwise empty.
  notes_->setText(skipped             ? QStringLiteral("%1 objects could not be drawn").arg(skipped)
                  : details.isEmpty() ? QString()
                                      : QStringLiteral("Nothing to draw"));
  notes_->setToolTip(details.trimmed());
  progress_->hide();
  cancel_->hide();
  fit_->setEnabled(true);
  save_->setEnabled(true);
  ready_ = true;
  // Fitted once the layout has given the views their sizes.
  QTimer::singleShot(0, this, &PreviewWindow::FitUnlessMoved);
  emit ready();
}

void PreviewWindow::FitUnlessMoved() {
  // Does nothing before Show, while hidden, or once either view has been zoomed or dragged.
  if (!ready_ || !isVisible()) return;
  for (PictureView* v : {left_, right_})
    if (v && v->moved()) return;
  Fit();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitUnlessMoved();
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QTimer::singleShot(0, this, &PreviewWindow::FitUnlessMoved);
}

void PreviewWindow::Follow(PictureView* leader) {
  // Restarted on every call, including the nested ones the guard below ends at once.
  rest_->start();
  // setTransform and centerOn on the other view emit its viewChanged, which calls Follow again.
  // The flag stops that call from copying back onto the leader.
  if (following_) return;
  following_ = true;
  PictureView* other = leader == left_ ? right_ : left_;
  if (other) {
    other->setTransform(leader->transform());
    other->centerOn(leader->mapToScene(leader->viewport()->rect().center()));
  }
  following_ = false;
}

PictureItem* PreviewWindow::picture(int half) const {
  return half >= 0 && half < static_cast<int>(halves_.size()) ? halves_[half]->picture : nullptr;
}

void PreviewWindow::Sharpen() {
  for (std::size_t i = 0; i < halves_.size() && i < 2; ++i) {
    PictureView* v = i == 0 ? left_ : right_;
    if (!v || !halves_[i]->picture) continue;
    // m11 is the horizontal scale; times the device pixel ratio it gives device pixels per unit,
    // so a zoom of 0.5 on a ratio-2 screen asks for 1.
    halves_[i]->picture->Sharpen(v->mapToScene(v->viewport()->rect()).boundingRect(),
                                 v->transform().m11() * v->devicePixelRatioF());
  }
}

void PreviewWindow::Fit() {
  if (!ready_) return;
  // Only the left view is fitted; Follow copies its transform and centre to the right one.
  left_->fitInView(all_, Qt::KeepAspectRatio);
  Follow(left_);
}

void PreviewWindow::ShowFinding(int row) {
  if (!ready_) return;
  if (row < 0 || row >= static_cast<int>(findings_.size())) return;
  for (const drawing::Mark& m : marks_) {
    // Marks point into findings_, so matching is by address; they stay valid while findings_ is
    // not resized.
    if (m.finding != &findings_[row]) continue;
    // The text with room around it, so that its neighbours show what it stands beside.
    const QRectF r(m.x, m.y, m.width, m.height);
    // A 40×8 text gives a 120-unit square about its centre.
    const double side = std::max(r.width(), r.height()) * 3;
    left_->fitInView(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                     Qt::KeepAspectRatio);
    Follow(left_);
    return;
  }
}

void PreviewWindow::SavePicture(const std::string& path) const {
  if (!ready_) throw Error("the picture is not drawn yet", path);
  const Half& half = *halves_.back();
  // Any name not ending in .png is written as SVG, even one chosen under the PNG filter. Finding
  // marks are written only when the last half is not the first, that is, when two are shown.
  if (!EndsWithNoCase(path, ".png")) {
    drawing::WriteSvgFile(half.geometry,
                          &half == halves_[0].get() ? std::vector<drawing::Finding>{} : findings_,
                          path);
    return;
  }
  QSize size = half.svg->renderer->defaultSize();
  // Scaled up or down to the largest size inside 3000×3000 that keeps the aspect: 1200×800 becomes
  // 3000×2000.
  size.scale(3000, 3000, Qt::KeepAspectRatio);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  {
    // A PictureItem may be rendering tiles with this renderer on another thread.
    std::lock_guard<std::mutex> lock(half.svg->lock);
    half.svg->renderer->render(&painter);
  }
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
