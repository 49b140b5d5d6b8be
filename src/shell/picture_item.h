// A drawing's picture in the preview's scene, painted from images of the SVG rendered off the
// window's thread: zooming and dragging only scale and move the images held, and once the view
// rests the part it shows is rendered afresh at its scale. Painting a large drawing's SVG takes
// seconds; painting an image takes a few milliseconds.
#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <memory>
#include <mutex>

class QSvgRenderer;

namespace verbadraft {

// A renderer and the lock that lets one thread at a time draw with it.
struct SharedSvg {
  std::unique_ptr<QSvgRenderer> renderer;
  std::mutex lock;
};

// One rendering: a part of the picture (in scene units) and its image at `scale` pixels per
// unit.
struct PictureTile {
  QRectF part;
  double scale = 0;
  QImage image;
};

// Renders `part` of `svg`, whose viewBox spans `box` in scene units, at `scale` pixels per unit
// (fewer where the image would pass `max_pixels`). Takes the renderer's lock.
PictureTile RenderTile(SharedSvg& svg, const QRectF& box, QRectF part, double scale,
                       double max_pixels);

class PictureItem : public QGraphicsObject {
  Q_OBJECT
 public:
  // `overview` is the whole picture, rendered beforehand: it is painted under the sharp part
  // wherever that does not reach.
  PictureItem(std::shared_ptr<SharedSvg> svg, const QRectF& box, PictureTile overview);
  ~PictureItem() override;

  QRectF boundingRect() const override { return box_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  // The view rests showing `shown` (scene units) at `scale` device pixels per unit: unless an
  // image held covers it at about that scale, it is rendered afresh off the window's thread.
  void Sharpen(const QRectF& shown, double scale);
  // How many images were rendered for the view, and the scale of the sharp one.
  int renders() const { return renders_; }
  double sharp_scale() const { return sharp_.scale; }
  bool busy() const { return busy_; }

 signals:
  void sharpened();

 private:
  bool Covers(const PictureTile& tile, const QRectF& shown, double scale) const;
  void Start(const QRectF& shown, double scale);
  void Done(PictureTile tile);

  std::shared_ptr<SharedSvg> svg_;
  QRectF box_;
  PictureTile overview_, sharp_;
  bool busy_ = false;
  // What the view asked for while a rendering was under way: rendered when it ends.
  QRectF wanted_;
  double wanted_scale_ = 0;
  int renders_ = 0;
};

}  // namespace verbadraft
