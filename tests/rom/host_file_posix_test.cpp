#include <cerrno>

#include <gtest/gtest.h>

#include "host_file.h"

namespace zelvano {
namespace {

// The mapping decides by meaning, never by looking a raw host number up in the message table:
// on Linux EIO is 5, and it stays a host error, never "File access denied".
TEST(HostErrorMapping, OneMessageMeansOneThing) {
  struct Row {
    int host_error;
    RomIoErrorKind kind;
    int hostError;  // what the error carries: the host number only for "I/O error N"
    const char* message;
  };
  for (const Row row :
       {Row{ENOTDIR, RomIoError::kInvalidFilename, 0, "Invalid filename"},
        Row{ENAMETOOLONG, RomIoError::kInvalidFilename, 0, "Invalid filename"},
        Row{EMFILE, RomIoError::kTooManyOpenFiles, 0, "Too many open files"},
        Row{ENFILE, RomIoError::kTooManyOpenFiles, 0, "Too many open files"},
        Row{EACCES, RomIoError::kAccessDenied, 0, "File access denied"},
        Row{EPERM, RomIoError::kAccessDenied, 0, "File access denied"},
        Row{EROFS, RomIoError::kAccessDenied, 0, "File access denied"},
        Row{EISDIR, RomIoError::kAccessDenied, 0, "File access denied"},
        Row{ENOSPC, RomIoError::kDiskFull, 0, "Disk full"}, Row{EDQUOT, RomIoError::kDiskFull, 0, "Disk full"},
        Row{EIO, RomIoErrorKind::HostError, 5, "I/O error 5"},
        Row{EBUSY, RomIoErrorKind::HostError, 16, "I/O error 16"},
        Row{ENETDOWN, RomIoErrorKind::HostError, 100, "I/O error 100"}}) {
    const RomIoError error = host::ErrorFromHost(row.host_error);
    EXPECT_EQ(error.kind(), row.kind) << row.host_error;
    EXPECT_EQ(error.hostError(), row.hostError) << row.host_error;
    EXPECT_STREQ(error.what(), row.message) << row.host_error;
  }
}

TEST(HostErrorMapping, MissingEntryDependsOnWhetherItsFolderExists) {
  EXPECT_STREQ(host::ErrorFromHost(ENOENT, "/tmp/absent.nes").what(), "File not found");
  EXPECT_STREQ(host::ErrorFromHost(ENOENT, "absent.nes").what(), "File not found");
  EXPECT_STREQ(host::ErrorFromHost(ENOENT, "/no-such-folder-here/absent.nes").what(), "Invalid filename");
}

}  // namespace
}  // namespace zelvano
