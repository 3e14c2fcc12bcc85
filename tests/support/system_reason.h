#pragma once

// The words the system itself gives for a failed file call, as the error box repeats them.

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <QString>
#endif

namespace zelvano::testing {

#ifdef _WIN32
// Windows' own text for a Windows error, as any program gets it, without its final period.
inline std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = text == nullptr ? std::string() : QString::fromWCharArray(text).trimmed().toStdString();
  ::LocalFree(text);
  while (!reason.empty() && reason.back() == '.') reason.pop_back();
  return reason;
}
inline const std::string kNoSuchFile = SystemReason(ERROR_FILE_NOT_FOUND);
inline const std::string kNoSuchFolder = SystemReason(ERROR_PATH_NOT_FOUND);
#else
inline const std::string kNoSuchFile = "No such file or directory";
inline const std::string kNoSuchFolder = "No such file or directory";
#endif

}  // namespace zelvano::testing
