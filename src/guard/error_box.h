#pragma once

#include <QString>

namespace zelvano {

// Releases any mouse grab and shows the modal stop box with the message, the application title
// as caption and a single OK button; returns when the user closes it.
void ShowErrorBox(const QString& message);

}  // namespace zelvano
