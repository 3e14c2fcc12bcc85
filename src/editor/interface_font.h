#pragma once

#include <QFont>

namespace zelvano {

// Makes the window's font available: the bitmap "MS Sans Serif" placed beside the program by the
// build, or a narrow face of the same size where it is missing. Safe to call more than once.
void EnsureInterfaceFont();

// The window's font as its form description gives it: "MS Sans Serif", 8 point.
QFont InterfaceFont();

}  // namespace zelvano
