#pragma once

#include <QRect>
#include <QtGlobal>

class QScreen;

namespace zelvano {

// Called before the application object is made. On Windows the window lays itself out at its
// monitor's DPI, as a per-monitor aware Windows program does, and Qt's own scaling is off: GDI
// then draws every face at the size it has on that monitor, where Qt would stretch the 1x
// drawing of a bitmap face. Elsewhere Qt scales the window and nothing is done here.
void PrepareScreenScaling();

// The factor by which the window multiplies its 1x geometry on `screen`: the monitor's DPI over
// 96 where the window lays itself out (Windows), 1 where Qt scales it.
qreal LayoutScale(const QScreen* screen);

// How many device pixels a 1x pixel of the window takes on `screen`, whoever does the scaling.
qreal DrawingScale(const QScreen* screen);

// `rect` of the 1x layout at `scale`, its edges rounded, so that neighbours stay neighbours.
QRect ScaledRect(const QRect& rect, qreal scale);

}  // namespace zelvano
