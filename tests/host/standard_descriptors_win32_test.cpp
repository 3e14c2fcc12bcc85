#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "host/standard_descriptors.h"

namespace zelvano {
namespace {

struct Stream {
  DWORD which;
  int descriptor;
  std::FILE* file;
};

// Each stream in turn is taken away (its descriptor closed and its handle cleared, as a parent
// that passes none leaves it), then made sure of, then put back as it was.
TEST(StandardDescriptors, AMissingStreamGetsTheNullDevice) {
  for (const Stream stream : {Stream{STD_INPUT_HANDLE, 0, stdin}, Stream{STD_OUTPUT_HANDLE, 1, stdout},
                              Stream{STD_ERROR_HANDLE, 2, stderr}}) {
    std::fflush(stream.file);
    const HANDLE savedHandle = ::GetStdHandle(stream.which);
    const int saved = savedHandle != nullptr && savedHandle != INVALID_HANDLE_VALUE ? ::_dup(stream.descriptor) : -1;
    if (saved >= 0) ::_close(stream.descriptor);
    ::SetStdHandle(stream.which, nullptr);

    OpenStandardDescriptors();
    const HANDLE now = ::GetStdHandle(stream.which);
    const bool handleSet = now != nullptr && now != INVALID_HANDLE_VALUE;
    const bool sameAsDescriptor = ::_get_osfhandle(stream.descriptor) == reinterpret_cast<intptr_t>(now);
    // The null device takes every byte written and gives none back.
    bool works = false;
    if (stream.descriptor == 0) {
      works = std::fgetc(stream.file) == EOF && !std::ferror(stream.file);
      std::clearerr(stream.file);
    } else {
      works = std::fputs("into the null device\n", stream.file) >= 0 && std::fflush(stream.file) == 0;
    }

    // The descriptor gets a copy of the handle it had (closing it closed the handle itself).
    if (saved >= 0) {
      ::_dup2(saved, stream.descriptor);
      ::_close(saved);
      ::SetStdHandle(stream.which, reinterpret_cast<HANDLE>(::_get_osfhandle(stream.descriptor)));
    } else {
      ::SetStdHandle(stream.which, savedHandle);
    }
    EXPECT_TRUE(handleSet) << "stream " << stream.descriptor;
    EXPECT_TRUE(sameAsDescriptor) << "stream " << stream.descriptor;
    EXPECT_TRUE(works) << "stream " << stream.descriptor;
  }
}

}  // namespace
}  // namespace zelvano
