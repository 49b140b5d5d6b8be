// The preview window: a drawing and its rebuilt translation side by side (or one alone), drawn
// from the core's SVG picture, zoomed and panned in step, with the check report's findings
// listed beside them.
#pragma once

#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing.h"

class QGraphicsScene;
class QSvgRenderer;

namespace verbadraft {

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
 signals:
  void viewChanged();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
};

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads the files; throws Error (naming the file) for one that cannot be drawn.
  PreviewWindow(const PreviewFiles& files, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  void Fit();
  // Zooms both halves to the text of the finding in row `row` of the list.
  void ShowFinding(int row);
  // Writes the translation's picture (or the one shown alone) as SVG or, for a name ending
  // in .png, as PNG. Throws Error when it cannot be written.
  void SavePicture(const std::string& path) const;

  QTreeWidget* findings_list() const { return list_; }
  PictureView* view(int half) const { return half == 0 ? left_ : right_; }

 private:
  struct Half;
  void Follow(PictureView* leader);
  void AskAndSave();

  std::vector<std::unique_ptr<Half>> halves_;
  std::vector<drawing::Finding> findings_;
  std::vector<drawing::Mark> marks_;
  PictureView* left_ = nullptr;
  PictureView* right_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* notes_ = nullptr;
  QRectF all_;
  bool following_ = false;
};

}  // namespace verbadraft
