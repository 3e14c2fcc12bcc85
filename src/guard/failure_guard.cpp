#include "guard/failure_guard.h"

#include <QString>

#include <cstdio>
#include <exception>

#include "guard/error_box.h"

namespace zelvano {

void ReportCurrentFailure() noexcept {
  QString message;
  try {
    throw;
  } catch (const std::exception& failure) {
    message = QString::fromUtf8(failure.what());
  } catch (...) {
    message = QStringLiteral("Unknown failure");
  }
  try {
    ShowErrorBox(message);
  } catch (...) {
    // The box itself failed (out of memory); the terminal is the last place left to say it.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace zelvano
