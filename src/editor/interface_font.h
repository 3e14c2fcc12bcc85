#pragma once

#include <QFont>

namespace zelvano {

// The window's font for a screen drawn at `devicePixelRatio`, its face loaded on first use: at 1x
// the bitmap "MS Sans Serif", 8 point, as the form description gives it; above 1x, where that
// face has no glyphs of the size, the scalable "Tahoma" of the same design and size. Where a
// face's file is missing, a narrow face of the same size stands in.
QFont InterfaceFont(qreal devicePixelRatio);

// The device pixel ratio of the screen the window opens on.
qreal InterfaceScale();

}  // namespace zelvano
