/*
 * Checks how Windows error numbers become a RomIoError's code and text, one table row per number.
 * The rows go through host::ErrorFromHost without a path, so the expectations rest on the number
 * alone. NOMINMAX has to come before windows.h, whose min and max macros would otherwise clash
 * with std::min and std::max in later headers.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "host_file.h"

namespace zelvano {
namespace {

// Windows' own numbers map by meaning; the message always comes from our table.
TEST(HostErrorMapping, WindowsErrorsMeanWhatTheTableSays) {
  struct Row {
    DWORD host_error;
    int code;
    const char* message;
  };
  // Several numbers share one code, as both disk-full errors give 101, while ERROR_CRC and
  // ERROR_NOT_READY keep their own 23 and 21 in code and text.
  for (const Row row : {Row{ERROR_FILE_NOT_FOUND, 2, "File not found"}, Row{ERROR_PATH_NOT_FOUND, 3, "Invalid filename"},
                        Row{ERROR_INVALID_NAME, 3, "Invalid filename"}, Row{ERROR_BAD_PATHNAME, 3, "Invalid filename"},
                        Row{ERROR_FILENAME_EXCED_RANGE, 3, "Invalid filename"}, Row{ERROR_DIRECTORY, 3, "Invalid filename"},
                        Row{ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
                        Row{ERROR_ACCESS_DENIED, 5, "File access denied"},
                        Row{ERROR_SHARING_VIOLATION, 5, "File access denied"},
                        Row{ERROR_LOCK_VIOLATION, 5, "File access denied"},
                        Row{ERROR_WRITE_PROTECT, 5, "File access denied"}, Row{ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
                        Row{ERROR_DISK_FULL, 101, "Disk full"}, Row{ERROR_CRC, 23, "I/O error 23"},
                        Row{ERROR_NOT_READY, 21, "I/O error 21"}}) {
    const RomIoError error = host::ErrorFromHost(static_cast<int>(row.host_error));
    EXPECT_EQ(error.code(), row.code) << row.host_error;
    EXPECT_STREQ(error.what(), row.message) << row.host_error;
  }
}

}  // namespace
}  // namespace zelvano
