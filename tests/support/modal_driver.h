#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zelvano::testing {

// Waits, from inside the event loop, for a modal widget of type Dialog to come up and hands it to
// `act`, which must close it. Lets a test drive the real dialog that a handler opens with exec().
// `seen` becomes true once the dialog was handled.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act, bool* seen = nullptr) {
  auto* timer = new QTimer(qApp);  // the application owns it until it deletes itself
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, seen] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    if (seen != nullptr) *seen = true;
    act(*dialog);
  });
  timer->start();
}

}  // namespace zelvano::testing
