#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "standard_descriptors.h"

namespace zelvano {

namespace {

// A handle a parent left behind may be missing, or a number that names nothing (or, later,
// whatever file takes that number).
bool Usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  ::SetLastError(NO_ERROR);
  return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

void Fill(DWORD which, int descriptor, std::FILE* stream, const char* mode) {
  const bool handleUsable = Usable(::GetStdHandle(which));
  const bool descriptorUsable = ::_get_osfhandle(descriptor) >= 0;
  if (handleUsable && descriptorUsable) return;
  if (std::freopen("NUL", mode, stream) == nullptr)
    throw StandardDescriptorError("the null device could not be opened for a closed standard stream");
  ::_setmode(::_fileno(stream), _O_BINARY);
  ::SetStdHandle(which, reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))));
}

}  // namespace

void OpenStandardDescriptors() {
  Fill(STD_INPUT_HANDLE, 0, stdin, "rb");
  Fill(STD_OUTPUT_HANDLE, 1, stdout, "wb");
  Fill(STD_ERROR_HANDLE, 2, stderr, "wb");
}

}  // namespace zelvano
