// Whole-file writes on a host whose chosen call fails: the output is whole or as it was (absent
// when it was new), no temporary file is left beside it, and no handle is left open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/faulty_host.h"
#include "support/temp_folder.h"
#include "host/whole_file.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::FaultyHost;
using testing::HostCall;

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

struct WholeFault {
  const char* name;
  HostCall call;
  std::size_t landing = 0;
};

// Named by its case, not its bytes, when a case fails.
void PrintTo(const WholeFault& fault, std::ostream* out) { *out << fault.name; }

class WholeFileFault : public ::testing::TestWithParam<WholeFault> {
protected:
  // Writes the new bytes over `path_` with the chosen call failing; the failure's message. The
  // write is always flushed, so that a new output meets a failing flush too.
  std::string FailedWrite() {
    host_.Fail(GetParam().call, 1, RomIoError::Other(5), GetParam().landing);
    try {
      WriteWholeFile(path_, testing::Pattern(4096), true, host_, Flush::Always);
    } catch (const RomIoError& error) {
      return error.what();
    }
    return "the write succeeded";
  }

  testing::TempFolder folder_;
  const std::string path_ = folder_ / "out.bin";
  const Bytes old_ = Bytes(100, 0x5A);
  FaultyHost host_;
};

TEST_P(WholeFileFault, LeavesAnOutputThereAsItWas) {
  testing::WriteFile(path_, old_);
#ifndef _WIN32
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
#endif
  EXPECT_EQ(FailedWrite(), "I/O error 5");
  EXPECT_EQ(testing::ReadFile(path_), old_);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"out.bin"});
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
  EXPECT_EQ(host_.OpenHandles(), 0u);
}

TEST_P(WholeFileFault, LeavesNoNewOutput) {
  if (GetParam().call == HostCall::CopyPermissions) {
    // A new output has no permissions to copy, so the armed call never comes.
    EXPECT_EQ(FailedWrite(), "the write succeeded");
    EXPECT_EQ(host_.Calls(HostCall::CopyPermissions), 0);
    EXPECT_EQ(testing::ReadFile(path_), testing::Pattern(4096));
    return;
  }
  EXPECT_EQ(FailedWrite(), "I/O error 5");
  EXPECT_TRUE(NamesIn(folder_.path()).empty());
  EXPECT_EQ(host_.OpenHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, WholeFileFault,
                         ::testing::Values(WholeFault{"CreateNew", HostCall::CreateNew},
                                           WholeFault{"CopyPermissions", HostCall::CopyPermissions},
                                           WholeFault{"Write", HostCall::Write},
                                           WholeFault{"WriteLandsInPart", HostCall::Write, 1000},
                                           WholeFault{"Flush", HostCall::Flush}, WholeFault{"Close", HostCall::Close},
                                           WholeFault{"Rename", HostCall::Rename}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WholeFile, ReplacesAnOutputWholeKeepingItsPermissions) {
  testing::TempFolder folder;
  const std::string path = folder / "out.bin";
  testing::WriteFile(path, Bytes(100, 0x5A));
#ifndef _WIN32
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
#endif
  FaultyHost host;
  WriteWholeFile(path, testing::Pattern(4096), true, host);
  EXPECT_EQ(testing::ReadFile(path), testing::Pattern(4096));
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"out.bin"});
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
#endif
  // Written once, flushed once, renamed once, and nothing left open.
  EXPECT_EQ(host.Calls(HostCall::Write), 1);
  EXPECT_EQ(host.Calls(HostCall::Flush), 1);
  EXPECT_EQ(host.Calls(HostCall::Rename), 1);
  EXPECT_EQ(host.OpenHandles(), 0u);
}

// A power cut must not lose a file that is replaced, nor an undo patch the ROM's change relies on;
// a new output made from files still there is not waited for.
TEST(WholeFile, WaitsForTheDiskWhenReplacingOrAsked) {
  struct Case {
    bool existing;
    Flush flush;
    int flushes;
  };
  for (const Case& c : {Case{false, Flush::WhenReplacing, 0}, Case{true, Flush::WhenReplacing, 1},
                        Case{false, Flush::Always, 1}, Case{true, Flush::Always, 1}}) {
    SCOPED_TRACE(std::string(c.existing ? "replacing, " : "new, ") +
                 (c.flush == Flush::Always ? "always" : "when replacing"));
    testing::TempFolder folder;
    const std::string path = folder / "out.bin";
    if (c.existing) testing::WriteFile(path, Bytes(100, 0x5A));
    FaultyHost host;
    WriteWholeFile(path, testing::Pattern(4096), true, host, c.flush);
    EXPECT_EQ(testing::ReadFile(path), testing::Pattern(4096));
    EXPECT_EQ(host.Calls(HostCall::Flush), c.flushes);
    EXPECT_EQ(host.Calls(HostCall::Rename), 1);
  }
}

TEST(WholeFile, AFailingReadLeavesNoHandleOpen) {
  testing::TempFolder folder;
  const std::string path = folder / "in.bin";
  testing::WriteFile(path, testing::Pattern(300));
  FaultyHost host;
  host.Fail(HostCall::Read, 1);
  EXPECT_THROW(ReadWholeFile(path, host), RomIoError);
  EXPECT_EQ(host.OpenHandles(), 0u);
  EXPECT_EQ(ReadWholeFile(path, host), testing::Pattern(300));
  EXPECT_EQ(host.OpenHandles(), 0u);
  // Refused by its size before any of it is read, and with no handle left open.
  const int reads = host.Calls(HostCall::Read);
  const auto refuseOver100 = [](std::uint64_t size) {
    if (size > 100) throw std::length_error("too large");
  };
  EXPECT_THROW(ReadWholeFile(path, refuseOver100, host), std::length_error);
  EXPECT_EQ(host.Calls(HostCall::Read), reads);
  EXPECT_EQ(host.OpenHandles(), 0u);
  // Read with room to grow into: the same bytes, and growing that far keeps them where they are.
  ByteString roomy = ReadWholeFile(
      path, [](std::uint64_t) {}, host, 5000);
  EXPECT_EQ(roomy, testing::Pattern(300));
  const std::uint8_t* const where = roomy.data();
  roomy.resize(5000);
  EXPECT_EQ(roomy.data(), where);
}

// Names are UTF-8 on every system, so the leftovers of a killed run are found by their name in
// any folder, and that of a writer still running is kept.
TEST(WholeFile, RemovesTheLeftoversOfAKilledRunWhateverTheNames) {
  testing::TempFolder folder;
  const std::string japanese = "\xE3\x83\x81\xE3\x83\xBC\xE3\x83\xA0";  // チーム, UTF-8
  const auto u8 = [](const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  };
  const std::filesystem::path inside = folder.path() / u8(japanese);
  ASSERT_TRUE(std::filesystem::create_directory(inside));
  const std::string dead = "." + japanese + ".nes.zelvano-tmp-999999999-1";
  const std::string alive = "." + japanese + ".nes.zelvano-tmp-" + std::to_string(SystemHost().ProcessId()) + "-2";
  for (const std::string& name : {dead, alive}) std::ofstream(inside / u8(name)) << "half a ROM";
  const std::u8string base = inside.u8string();
  WriteWholeFile(std::string(base.begin(), base.end()) + "/" + japanese + ".nes", testing::Pattern(10), false);
  EXPECT_FALSE(std::filesystem::exists(inside / u8(dead)));
  EXPECT_TRUE(std::filesystem::exists(inside / u8(alive)));
  EXPECT_EQ(std::filesystem::file_size(inside / u8(japanese + ".nes")), 10u);
}

#ifndef _WIN32
// A FIFO is written straight into; a failing write there closes its handle too.
TEST(WholeFile, AFailingWriteIntoAFifoLeavesNoHandleOpen) {
  testing::TempFolder folder;
  const std::string path = folder / "pipe";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // A reader, so that opening the FIFO for writing does not wait.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FaultyHost host;
  host.Fail(HostCall::Write, 1);
  EXPECT_THROW(WriteWholeFile(path, testing::Pattern(10), false, host), RomIoError);
  EXPECT_EQ(host.Calls(HostCall::OpenWriteThrough), 1);
  EXPECT_EQ(host.OpenHandles(), 0u);
  WriteWholeFile(path, testing::Pattern(10), false, host);
  Bytes got(10);
  EXPECT_EQ(::read(reader, got.data(), got.size()), 10);
  EXPECT_EQ(got, testing::Pattern(10));
  EXPECT_EQ(host.OpenHandles(), 0u);
  ::close(reader);
}
#endif

}  // namespace
}  // namespace zelvano
