#include <cerrno>

#include <gtest/gtest.h>

#include "host_file.h"

namespace zelvano {
namespace {

// The mapping decides by meaning, never by looking a raw host number up in the message table:
// on Linux EIO is 5, the code that also means "File access denied".
TEST(HostErrorMapping, OneMessageMeansOneThing) {
  struct Row {
    int host_error;
    int code;
    const char* message;
  };
  for (const Row row : {Row{ENOTDIR, 3, "Invalid filename"}, Row{ENAMETOOLONG, 3, "Invalid filename"},
                        Row{EMFILE, 4, "Too many open files"}, Row{ENFILE, 4, "Too many open files"},
                        Row{EACCES, 5, "File access denied"}, Row{EPERM, 5, "File access denied"},
                        Row{EROFS, 5, "File access denied"}, Row{EISDIR, 5, "File access denied"},
                        Row{ENOSPC, 101, "Disk full"}, Row{EDQUOT, 101, "Disk full"},
                        Row{EIO, EIO, "I/O error 5"}, Row{EBUSY, EBUSY, "I/O error 16"},
                        Row{ENETDOWN, ENETDOWN, "I/O error 100"}}) {
    const RomIoError error = host::ErrorFromHost(row.host_error);
    EXPECT_EQ(error.code(), row.code) << row.host_error;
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
