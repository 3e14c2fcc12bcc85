#pragma once

#include <QString>

namespace zelvano {

// The message as shown: a "." is added unless it is empty or its last character sorts at or
// before ".".
QString WithFinalPeriod(const QString& message);

// Releases any mouse grab and shows the modal stop box with the message, the application title
// as caption and a single OK button; returns when the user closes it.
void ShowErrorBox(const QString& message);

}  // namespace zelvano
