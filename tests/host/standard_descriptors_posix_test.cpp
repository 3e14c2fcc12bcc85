/*
 * Checks what OpenStandardDescriptors does to descriptors 0 to 2, by running it in a child process
 * whose streams are closed or redirected first. The child describes its descriptors as a string,
 * and the parent compares that with what it expects, so the test's own streams stay as they are.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "host/standard_descriptors.h"
#include "support/temp_folder.h"

namespace zelvano::testing {
namespace {

// What `descriptor` names in this process.
std::string Target(int descriptor) {
  // The link can't be read when the descriptor is not open; the error_code overload reports that
  // without throwing.
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
  return error ? "(closed)" : target.string();
}

// In a child whose standard stream `closed` is closed: where each stream goes once the streams
// are made sure of, and which descriptor a file opened next gets.
std::string AfterClosing(int closed, const std::string& file) {
  return *RunInChild(
      [&] {
        ::close(closed);
        OpenStandardDescriptors();
        // open takes the lowest free descriptor: were 1 still closed, the file would land there
        // and the text would start with "file at 1".
        const int opened = ::open(file.c_str(), O_RDWR);
        std::string seen = opened > 2 ? "file above 2" : "file at " + std::to_string(opened);
        for (int descriptor = 0; descriptor <= 2; ++descriptor) seen += ", " + Target(descriptor);
        return seen;
      },
      /*unprivileged=*/false);
}

TEST(StandardDescriptors, AClosedStreamGetsTheNullDeviceSoAFileOpenedNextDoesNotTakeIt) {
  TempFolder folder;
  const std::string file = folder / "game.nes";
  WriteFile(file, Bytes{1, 2, 3});
  for (int closed = 0; closed <= 2; ++closed) {
    std::string expected = "file above 2";
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
      expected += ", " + (descriptor == closed ? std::string("/dev/null") : Target(descriptor));
    EXPECT_EQ(AfterClosing(closed, file), expected) << "descriptor " << closed << " closed";
  }
}

TEST(StandardDescriptors, OpenStreamsAreLeftWhereTheyGo) {
  TempFolder folder;
  const std::string file = folder / "out.txt";
  WriteFile(file, Bytes{});
  const std::string seen = *RunInChild(
      [&] {
        // After dup2 descriptor 1 keeps the file open by itself, so out can be closed.
        const int out = ::open(file.c_str(), O_WRONLY);
        ::dup2(out, 1);
        ::close(out);
        OpenStandardDescriptors();
        return Target(1);
      },
      /*unprivileged=*/false);
  // The link under /proc holds the resolved path, so the expected one is resolved too.
  EXPECT_EQ(seen, std::filesystem::canonical(file).string());
}

}  // namespace
}  // namespace zelvano::testing
