/*
 * Feeds Windows error numbers to ErrorFromHost and checks the kind, the carried number and the
 * message of the RomIoError that comes back. Numbers with a meaning of their own carry 0, and the
 * rest keep the host's number and show it in the message. NOMINMAX has to be defined before
 * windows.h, which otherwise defines min and max as macros.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "host/host_file.h"

namespace zelvano {
namespace {

// Windows' own numbers map by meaning; the message always comes from our table.
TEST(HostErrorMapping, WindowsErrorsMeanWhatTheTableSays) {
  struct Row {
    DWORD host_error;
    RomIoErrorKind kind;
    int hostError;  // what the error carries: the host number only for "I/O error N"
    const char* message;
  };
  // No path is passed along, so the number alone tells a missing file from a missing folder. The
  // last two rows are the fallback: ERROR_CRC is 23 and comes out as "I/O error 23".
  for (const Row row : {Row{ERROR_FILE_NOT_FOUND, RomIoError::kFileNotFound, 0, "File not found"},
                        Row{ERROR_PATH_NOT_FOUND, RomIoError::kInvalidFilename, 0, "Invalid filename"},
                        Row{ERROR_INVALID_NAME, RomIoError::kInvalidFilename, 0, "Invalid filename"},
                        Row{ERROR_BAD_PATHNAME, RomIoError::kInvalidFilename, 0, "Invalid filename"},
                        Row{ERROR_FILENAME_EXCED_RANGE, RomIoError::kInvalidFilename, 0, "Invalid filename"},
                        Row{ERROR_DIRECTORY, RomIoError::kInvalidFilename, 0, "Invalid filename"},
                        Row{ERROR_TOO_MANY_OPEN_FILES, RomIoError::kTooManyOpenFiles, 0, "Too many open files"},
                        Row{ERROR_ACCESS_DENIED, RomIoError::kAccessDenied, 0, "File access denied"},
                        Row{ERROR_SHARING_VIOLATION, RomIoError::kAccessDenied, 0, "File access denied"},
                        Row{ERROR_LOCK_VIOLATION, RomIoError::kAccessDenied, 0, "File access denied"},
                        Row{ERROR_WRITE_PROTECT, RomIoError::kAccessDenied, 0, "File access denied"},
                        Row{ERROR_HANDLE_DISK_FULL, RomIoError::kDiskFull, 0, "Disk full"},
                        Row{ERROR_DISK_FULL, RomIoError::kDiskFull, 0, "Disk full"},
                        Row{ERROR_CRC, RomIoErrorKind::HostError, 23, "I/O error 23"},
                        Row{ERROR_NOT_READY, RomIoErrorKind::HostError, 21, "I/O error 21"}}) {
    // These codes are small, so the cast from the unsigned DWORD keeps their value.
    const RomIoError error = host::ErrorFromHost(static_cast<int>(row.host_error));
    EXPECT_EQ(error.kind(), row.kind) << row.host_error;
    EXPECT_EQ(error.hostError(), row.hostError) << row.host_error;
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(error.what(), row.message) << row.host_error;
  }
}

}  // namespace
}  // namespace zelvano
