#include "shell/picture_item.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace verbadraft {

namespace {

// The sharp image holds the part shown and half as much again on each side, so that a short
// drag shows sharp at once; at most this many pixels (64 MB).
constexpr double kMaxPixels = 16e6;
// An image drawn up to this much smaller than its own scale still looks sharp; a larger one is
// rendered afresh, as is any drawn larger than its scale.
constexpr double kSharpDownscale = 1.5;

}  // namespace

PictureTile RenderTile(SharedSvg& svg, const QRectF& box, QRectF part, double scale,
                       double max_pixels) {
  part = part.intersected(box);
  if (part.isEmpty() || !(scale > 0) || !std::isfinite(scale)) return {};
  const double pixels = part.width() * scale * part.height() * scale;
  if (pixels > max_pixels) scale *= std::sqrt(max_pixels / pixels);
  // QImage's sides are ints and the raster engine's at most 32767 pixels.
  const int w = static_cast<int>(std::clamp(std::ceil(part.width() * scale), 1.0, 32767.0));
  const int h = static_cast<int>(std::clamp(std::ceil(part.height() * scale), 1.0, 32767.0));
  QImage image(w, h, QImage::Format_RGB32);
  if (image.isNull()) return {};  // no memory for it: the view keeps what it has
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.scale(w / part.width(), h / part.height());
  painter.translate(-part.topLeft());
  {
    std::lock_guard<std::mutex> lock(svg.lock);
    svg.renderer->render(&painter, box);
  }
  painter.end();
  return {part, w / part.width(), std::move(image)};
}

PictureItem::PictureItem(std::shared_ptr<SharedSvg> svg, const QRectF& box, PictureTile overview)
    : svg_(std::move(svg)), box_(box), overview_(std::move(overview)) {}

PictureItem::~PictureItem() = default;

void PictureItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  for (const PictureTile* tile : {&overview_, &sharp_})
    if (!tile->image.isNull()) painter->drawImage(tile->part, tile->image);
}

bool PictureItem::Covers(const PictureTile& tile, const QRectF& shown, double scale) const {
  if (tile.image.isNull()) return false;
  const QRectF needed = shown.intersected(box_);
  // A pixel's worth of slack: the part was rounded to whole pixels.
  const double slack = 1 / tile.scale;
  return tile.part.adjusted(-slack, -slack, slack, slack).contains(needed) &&
         tile.scale >= scale * 0.97 && tile.scale <= scale * kSharpDownscale;
}

void PictureItem::Sharpen(const QRectF& shown, double scale) {
  if (!(scale > 0) || shown.intersected(box_).isEmpty()) return;
  if (Covers(sharp_, shown, scale) || Covers(overview_, shown, scale)) return;
  if (busy_) {
    wanted_ = shown;
    wanted_scale_ = scale;
    return;
  }
  Start(shown, scale);
}

void PictureItem::Start(const QRectF& shown, double scale) {
  busy_ = true;
  ++renders_;
  // Half as much again on each side where that fits in the pixels allowed.
  const double margin = shown.width() * shown.height() * scale * scale * 4 <= kMaxPixels ? 0.5 : 0;
  const QRectF part = shown.adjusted(-shown.width() * margin, -shown.height() * margin,
                                     shown.width() * margin, shown.height() * margin);
  // The window may close meanwhile: the rendering keeps the picture's SVG, hands it back to the
  // window's thread (its renderer is an object of that thread) and is dropped there. The
  // application waits for the pool's threads when it ends.
  QThreadPool::globalInstance()->start(
      [self = QPointer<PictureItem>(this), svg = svg_, box = box_, part, scale]() mutable {
        PictureTile tile = RenderTile(*svg, box, part, scale, kMaxPixels);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, svg = std::move(svg), tile = std::move(tile)]() mutable {
              if (self) self->Done(std::move(tile));
            },
            Qt::QueuedConnection);
      });
}

void PictureItem::Done(PictureTile tile) {
  busy_ = false;
  if (!tile.image.isNull()) {
    sharp_ = std::move(tile);
    update();
  }
  if (wanted_scale_ > 0) {
    const double scale = wanted_scale_;
    wanted_scale_ = 0;
    Sharpen(wanted_, scale);
  }
  if (!busy_) emit sharpened();
}

}  // namespace verbadraft
