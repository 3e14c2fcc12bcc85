#pragma once

#include <QFont>

namespace zelvano {

// The window's 8-point font where a 1x pixel takes `scale` device pixels (DrawingScale), its
// face loaded on first use. At 1x the bitmap "MS Sans Serif", as the form description gives it.
// Above 1x, on Windows, MS Sans Serif still where the system has its strike of that size (at
// 125 and 150 %), otherwise the scalable face Windows substitutes for the classic dialog face
// ("Microsoft Sans Serif"; Wine's is "Tahoma"); elsewhere the scalable "Tahoma" of the same
// design. Where a face's file is missing, a narrow face of the same size stands in.
QFont InterfaceFont(qreal scale);

}  // namespace zelvano
