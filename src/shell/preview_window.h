// The preview window: a drawing and its rebuilt translation side by side (or one alone), drawn
// from the core's SVG picture, zoomed and panned in step, with the check report's findings
// listed beside them.
#pragma once

#include <QGraphicsView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drawing/drawing.h"

class QGraphicsScene;
class QTimer;

namespace verbadraft {

class PictureItem;

// What a preview shows for a selected file: the source drawing, the rebuilt translation and
// its check report, each empty where there is none. A NAME-trans1 file and a NAME.dxf both
// give NAME.dxf beside NAME-trans.dxf; a NAME-trans.dxf gives itself beside NAME.dxf.
struct PreviewFiles {
  std::string source, translation, report;
};
PreviewFiles PreviewFilesFor(const std::string& selected);

// One half of the window: a picture the wheel zooms about the pointer and the mouse drags.
class PictureView : public QGraphicsView {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent);
  // Whether the user has zoomed or dragged the picture.
  bool moved() const { return moved_; }
 signals:
  void viewChanged();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  bool moved_ = false;
};

// The drawings are read and drawn by a thread of the window's own, the window showing the
// progress with a Cancel button meanwhile; it fits the pictures to itself when they are ready
// and as it is resized, until the user zooms or drags them.
class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads the check report and starts reading the drawings; throws Error (naming the file) for a
  // report that cannot be read or a file that is no text drawing. A drawing that cannot be read
  // after all is told in a message box, and the window closes.
  PreviewWindow(const PreviewFiles& files, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // Whether the pictures are drawn; ready() is signalled when they are.
  bool is_ready() const { return ready_; }
  void Fit();
  // Zooms both halves to the text of the finding in row `row` of the list.
  void ShowFinding(int row);
  // Writes the translation's picture (or the one shown alone) as SVG or, for a name ending
  // in .png, as PNG. Throws Error when it cannot be written.
  void SavePicture(const std::string& path) const;

  QTreeWidget* findings_list() const { return list_; }
  PictureView* view(int half) const { return half == 0 ? left_ : right_; }
  QPushButton* cancel_button() const { return cancel_; }
  // The picture of half `half`, once ready.
  PictureItem* picture(int half) const;

 signals:
  void ready();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Half;
  using Halves = std::vector<std::unique_ptr<Half>>;
  // On the reading thread: the drawings, the translation's marked with the findings.
  // half_size: the window's size shared by the pictures, for the first rendering of each.
  void Read(const std::vector<std::string>& paths, const std::string& translation,
            QSizeF half_size);
  void Show(Halves& halves);              // the pictures drawn, on the window's thread
  void Refuse(const std::string& cause);  // a drawing that cannot be read
  void FitUnlessMoved();
  void Follow(PictureView* leader);
  void Sharpen();  // the views at rest: their pictures rendered sharp where they are not
  void AskAndSave();

  std::vector<std::unique_ptr<Half>> halves_;
  std::vector<drawing::Finding> findings_;
  std::vector<drawing::Mark> marks_;
  PictureView* left_ = nullptr;
  PictureView* right_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* notes_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* fit_ = nullptr;
  QPushButton* save_ = nullptr;
  QRectF all_;
  QTimer* rest_ = nullptr;
  bool following_ = false;
  bool ready_ = false;
  std::atomic<bool> cancelled_{false};
  // A QThread rather than a bare thread: the SVG renderer made there starts timers.
  std::unique_ptr<QThread> reader_;
};

}  // namespace verbadraft
