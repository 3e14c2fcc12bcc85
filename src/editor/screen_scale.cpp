#include "editor/screen_scale.h"

#include <QScreen>

#include <cmath>

namespace zelvano {

namespace {

// The DPI the 1x layout was drawn for.
constexpr qreal kBaseDpi = 96.0;

int Scaled(int coordinate, qreal scale) { return static_cast<int>(std::lround(coordinate * scale)); }

}  // namespace

void PrepareScreenScaling() {
#ifdef Q_OS_WIN
  // Qt's documented switch; a user's QT_SCALE_FACTOR still applies on top.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
#endif
}

qreal LayoutScale(const QScreen* screen) {
  // Where Qt scales the window its screens report the base DPI, so this is 1 there.
  return screen != nullptr ? screen->logicalDotsPerInch() / kBaseDpi : 1.0;
}

qreal DrawingScale(const QScreen* screen) {
  return screen != nullptr ? screen->devicePixelRatio() * LayoutScale(screen) : 1.0;
}

QRect ScaledRect(const QRect& rect, qreal scale) {
  const QPoint topLeft(Scaled(rect.left(), scale), Scaled(rect.top(), scale));
  const QPoint end(Scaled(rect.left() + rect.width(), scale), Scaled(rect.top() + rect.height(), scale));
  return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

}  // namespace zelvano
