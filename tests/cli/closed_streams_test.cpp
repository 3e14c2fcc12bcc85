// zelvano-teams started with a standard stream closed: the stream is given the null device, so
// the ROM never takes its descriptor and nothing the program prints lands in it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "cli_fixture.h"
#include "support/started_program.h"

namespace zelvano::testing {
namespace {

using ClosedStreams = TeamsProgram;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The descriptors of `seen` that name `path`.
std::vector<int> DescriptorsOf(const std::map<int, std::string>& seen, const std::string& path) {
  std::vector<int> found;
  for (const auto& [descriptor, target] : seen)
    if (target == path) found.push_back(descriptor);
  return found;
}

TEST_F(ClosedStreams, AClosedStandardOutputPutsNoTextIntoTheRom) {
  WriteFile(At("edit.csv"), Text("team,member,speed\nReihou,2,61\nReihou,3,62\n"));
  for (const std::string& line : {std::string("zelvano-teams set game.nes reihou 2 speed 60 >&-"),
                                  std::string("zelvano-teams import game.nes edit.csv >&-")}) {
    WriteFile(rom_, SampleRom());
    const ProgramRun run = RunShell(line);
    EXPECT_EQ(run.status, 0) << line << ": " << run.err;
    const std::map<std::size_t, int> expected =
        line.find("import") != std::string::npos
            ? std::map<std::size_t, int>{{StatOffset(2, 2, 1), 61}, {StatOffset(2, 3, 1), 62}}
            : std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}};
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), expected) << line;
  }
}

// While the program holds the ROM (its undo patch waits for a reader of a FIFO), the ROM is
// open above the standard streams and the closed one is the null device.
TEST_F(ClosedStreams, EachClosedStreamIsTheNullDeviceWhileTheRomIsOpen) {
  const std::string rom = std::filesystem::canonical(rom_).string();
  for (int closed = 0; closed <= 2; ++closed) {
    WriteFile(rom_, SampleRom());
    std::filesystem::remove(At("undo.ips"));
    ASSERT_EQ(::mkfifo(At("undo.ips").c_str(), 0600), 0);
    StartedProgram program(program_, {"set", "game.nes", "reihou", "2", "speed", "60", "--undo-patch", "undo.ips"},
                           folder_.path(), {closed});
    ASSERT_TRUE(program.started());
    const auto seen = program.WaitForDescriptors([&](const auto& open) { return !DescriptorsOf(open, rom).empty(); });
    const std::vector<int> romAt = DescriptorsOf(seen, rom);
    ASSERT_EQ(romAt.size(), 1u) << "descriptor " << closed << " closed";
    EXPECT_GT(romAt[0], 2) << "descriptor " << closed << " closed";
    EXPECT_EQ(seen.count(closed) ? seen.at(closed) : "(closed)", "/dev/null") << "descriptor " << closed << " closed";
    const Bytes undo = ReadFile(At("undo.ips"));  // lets the program go on
    EXPECT_EQ(program.Wait(), 0) << "descriptor " << closed << " closed";
    EXPECT_EQ(Bytes(undo.begin(), undo.begin() + std::min<std::size_t>(undo.size(), 5)), Text("PATCH"));
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}}))
        << "descriptor " << closed << " closed";
  }
}

}  // namespace
}  // namespace zelvano::testing
