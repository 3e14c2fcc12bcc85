#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/standard_descriptors.h"

namespace zelvano {

namespace {

// A handle a parent left behind may be missing, or a number that names nothing (or, later,
// whatever file takes that number).
bool Usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  ::SetLastError(NO_ERROR);
  return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

[[noreturn]] void Fail() {
  throw StandardDescriptorError("the null device could not be opened for a closed standard stream");
}

// The C library opens descriptors 0 to 2 on the handles the program starts with, so the handle
// alone says whether one is missing (asking the library about a closed descriptor would run its
// invalid-parameter handler). The null device is put on the handle, the descriptor and the
// library's stream alike.
void Fill(DWORD which, int descriptor, std::FILE* stream, bool read) {
  if (Usable(::GetStdHandle(which))) return;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE null = ::CreateFileW(L"NUL", read ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr);
  if (null == INVALID_HANDLE_VALUE) Fail();
  const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(null), (read ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
  if (opened < 0) {
    ::CloseHandle(null);
    Fail();
  }
  if (opened != descriptor) {
    const int moved = ::_dup2(opened, descriptor);
    ::_close(opened);
    if (moved != 0) Fail();
  }
#ifndef _UCRT
  // A stream that started with no handle is marked with no descriptor, and freopen refuses it.
  if (stream->_file < 0) stream->_file = descriptor;
#endif
  if (std::freopen("NUL", read ? "rb" : "wb", stream) == nullptr) Fail();
  if (::_fileno(stream) != descriptor && ::_dup2(::_fileno(stream), descriptor) != 0) Fail();
  ::SetStdHandle(which, reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))));
}

}  // namespace

void OpenStandardDescriptors() {
  Fill(STD_INPUT_HANDLE, 0, stdin, true);
  Fill(STD_OUTPUT_HANDLE, 1, stdout, false);
  Fill(STD_ERROR_HANDLE, 2, stderr, false);
}

}  // namespace zelvano
