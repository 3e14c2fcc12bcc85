/*
 * Shows a bitmap file's picture at its own size times the screen's scale: loading sets the label's
 * pixmap, and painting draws a scaled copy kept until the picture or the scale changes.
 */
#include "editor/portrait_image.h"

#include <QPainter>

#include <cmath>

#include "editor/bitmap_file.h"
#include "editor/screen_scale.h"

namespace zelvano {

PortraitImage::PortraitImage(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledContents(false);
}

void PortraitImage::LoadFromFile(const QString& path) {
  // Throws before the label is touched, so a file that fails to load leaves the earlier picture in
  // place.
  const QImage picture = LoadBitmapFile(path);
  setPixmap(QPixmap::fromImage(picture));
  FitPicture();
}

void PortraitImage::FitPicture() {
  if (autoSize_ && !pixmap().isNull())
    resize(ScaledRect(QRect(QPoint(0, 0), pixmap().size()), LayoutScale(screen())).size());
}

void PortraitImage::paintEvent(QPaintEvent* event) {
  const QPixmap picture = pixmap();
  const qreal ratio = devicePixelRatioF();
  const qreal scale = ratio * LayoutScale(screen());
  if (picture.isNull() || scale == 1.0) {
    QLabel::paintEvent(event);
    return;
  }
  if (shownFrom_ != picture.cacheKey() || shownScale_ != scale) {
    // A painter would stretch it by nearest pixels, some twice as wide as their neighbours.
    const bool wholeMultiple = std::abs(scale - std::round(scale)) < 1e-9;
    const QSize size(static_cast<int>(std::lround(picture.width() * scale)),
                     static_cast<int>(std::lround(picture.height() * scale)));
    shown_ = QPixmap::fromImage(picture.toImage().scaled(
        size, Qt::IgnoreAspectRatio, wholeMultiple ? Qt::FastTransformation : Qt::SmoothTransformation));
    // The copy is sized in device pixels, and the ratio keeps the painter from enlarging it again:
    // at ratio 1.5 and layout scale 1, 64 pixels become 96, drawn 64 units wide.
    shown_.setDevicePixelRatio(ratio);
    shownFrom_ = picture.cacheKey();
    shownScale_ = scale;
  }
  QPainter painter(this);
  painter.drawPixmap(contentsRect().topLeft(), shown_);
}

}  // namespace zelvano
