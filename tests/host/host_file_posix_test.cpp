#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "host/host_file.h"
#include "support/temp_folder.h"
#include "host/whole_file.h"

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

// Without `replace` a name that exists is refused, whoever made it meanwhile, and both files are
// left as they were; with it the name is replaced.
TEST(HostRename, ReplacesAnExistingNameOnlyWhenAsked) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "keep");
    const testing::TempFolder folder;
    const std::string from = folder / "new.nes";
    const std::string to = folder / "old.nes";
    testing::WriteFile(from, testing::Bytes{1, 2, 3});
    testing::WriteFile(to, testing::Bytes{9});
    if (replace) {
      SystemHost().Rename(from, to, true);
      EXPECT_FALSE(std::filesystem::exists(from));
      EXPECT_EQ(testing::ReadFile(to), (testing::Bytes{1, 2, 3}));
    } else {
      EXPECT_THROW(SystemHost().Rename(from, to, false), RomIoError);
      EXPECT_EQ(testing::ReadFile(from), (testing::Bytes{1, 2, 3}));
      EXPECT_EQ(testing::ReadFile(to), testing::Bytes{9});
    }
  }
  const testing::TempFolder folder;
  testing::WriteFile(folder / "new.nes", testing::Bytes{4});
  SystemHost().Rename(folder / "new.nes", folder / "moved.nes", false);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.nes"));
  EXPECT_EQ(testing::ReadFile(folder / "moved.nes"), testing::Bytes{4});
}

// A stream has no size to read by: a FIFO is read until its writer closes it, and no further than
// just past the limit however much the writer has; a folder is no stream.
TEST(ReadThrough, ReadsAStreamToItsEndOrJustPastTheLimit) {
  const testing::TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto written = [&](std::size_t size) {
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << std::string(size, 'x'); });
    ByteString bytes;
    try {
      bytes = ReadThrough(fifo, 200000);
    } catch (...) {
      writer.join();
      throw;
    }
    writer.join();
    return bytes.size();
  };
  // The reader stops early, so the writer would die of a broken pipe: it is told instead.
  struct IgnoredBrokenPipe {
    void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
    ~IgnoredBrokenPipe() { std::signal(SIGPIPE, previous); }
  } ignored;
  EXPECT_EQ(written(0), 0u);
  EXPECT_EQ(written(150000), 150000u);
  const std::size_t past = written(1000000);
  EXPECT_GT(past, 200000u);
  EXPECT_LE(past, 200000u + 65536u);
  try {
    ReadThrough(folder.path().string(), 100);
    ADD_FAILURE() << "a folder was read";
  } catch (const RomIoError& error) {
    EXPECT_STREQ(error.what(), "File access denied");
    EXPECT_EQ(error.path(), folder.path().string());
  }
}

}  // namespace
}  // namespace zelvano
