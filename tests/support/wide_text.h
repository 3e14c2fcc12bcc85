#pragma once

// UTF-8 text as the UTF-16 that Windows' own calls take.

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace zelvano::testing {

inline std::wstring Wide(const std::string& utf8) {
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
  return wide;
}

}  // namespace zelvano::testing
#endif
