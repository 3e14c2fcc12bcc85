#pragma once

#include <QString>

namespace zelvano {

// The caption of every error box, from the program file's path: the name without its folder,
// cut before its first ".", with every character after the first lower-cased.
QString ApplicationTitle(const QString& programFilePath);

// The title of the running program.
QString ApplicationTitle();

}  // namespace zelvano
