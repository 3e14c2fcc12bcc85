#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli_fixture.h"
#include "host/host_file.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zelvano::testing {
namespace {

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The names in the folder that mark a temporary output file.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".zelvano-tmp-") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

class OutputFiles : public EditedRomProgram {
protected:
  void SetUp() override {
    EditedRomProgram::SetUp();
    ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.ips"}).status, 0);
    change_ = ReadFile(At("change.ips"));
  }

  // Every kind of output, each writing to `out`.
  static std::vector<std::pair<std::string, std::vector<std::string>>> Writers(const std::string& out) {
    return {{"export", {"export", "game.nes", "--format", "csv", "--output", out}},
            {"patch", {"patch", "clean.nes", "edited.nes", "--format", "ips", "--output", out}},
            {"apply", {"apply", "clean.nes", "change.ips", "--patch-layout", "as-written", "--output", out}},
            {"undo patch", {"set", "game.nes", "nekketsu", "1", "hp", "1", "--undo-patch", out}}};
  }

  // What each writer puts in a new regular file, the ROM set back after each.
  std::vector<Bytes> WrittenToFiles() {
    std::vector<Bytes> written;
    int n = 0;
    for (const auto& [name, arguments] : Writers("")) {
      const std::string out = "regular-" + std::to_string(n++);
      std::vector<std::string> to = arguments;
      to.back() = out;
      EXPECT_EQ(Run(to).status, 0) << name;
      written.push_back(ReadFile(At(out)));
      WriteFile(rom_, SampleRom());
    }
    return written;
  }

  Bytes change_;
};

// An output naming an input, by its name or by another (a hard link, a symlink), is refused
// before anything is written; `--overwrite` does not change that.
TEST_F(OutputFiles, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  const std::string csv = "team,member,hp\nNekketsu,1,1\n";
  WriteFile(At("edit.csv"), Text(csv));
  std::filesystem::create_hard_link(rom_, At("twin.nes"));
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
  };
  std::vector<Row> rows = {
      {"UndoPatchIsTheRom",
       {"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "game.nes", "--overwrite"},
       "game.nes is the same file as game.nes"},
      {"UndoPatchIsTheImportedFile",
       {"import", "game.nes", "edit.csv", "--undo-patch", "edit.csv", "--overwrite"},
       "edit.csv is the same file as edit.csv"},
      {"UndoPatchIsAHardLinkToTheRom",
       {"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "twin.nes", "--overwrite"},
       "twin.nes is the same file as game.nes"},
      {"ApplyOutputIsTheRom",
       {"apply", "game.nes", "change.ips", "--output", "game.nes", "--overwrite"},
       "game.nes is the same file as game.nes"},
      {"ApplyOutputIsAHardLinkToTheRom",
       {"apply", "game.nes", "change.ips", "--output", "twin.nes", "--overwrite"},
       "twin.nes is the same file as game.nes"},
      {"ApplyOutputIsThePatch",
       {"apply", "game.nes", "change.ips", "--output", "change.ips", "--overwrite"},
       "change.ips is the same file as change.ips"},
      {"PatchOutputIsTheEditedRom",
       {"patch", "clean.nes", "game.nes", "--format", "ips", "--output", "twin.nes", "--overwrite"},
       "twin.nes is the same file as game.nes"},
      {"ExportOutputIsTheRom",
       {"export", "game.nes", "--format", "csv", "--output", "twin.nes"},
       "twin.nes is the same file as game.nes"},
  };
#ifndef _WIN32
  std::filesystem::create_symlink("game.nes", At("alias.ips"));
  rows.push_back({"UndoPatchIsASymlinkToTheRom",
                  {"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "alias.ips", "--overwrite"},
                  "alias.ips is the same file as game.nes"});
#endif
  for (const Row& row : rows) {
    const ProgramRun run = Run(row.arguments);
    EXPECT_EQ(run.status, 1) << row.name;
    EXPECT_EQ(run.err, "zelvano-teams: " + row.err + "; write to another file\n") << row.name;
    EXPECT_EQ(ReadFile(rom_), SampleRom()) << row.name;
    EXPECT_EQ(ReadFile(At("change.ips")), change_) << row.name;
    EXPECT_EQ(ReadFile(At("edit.csv")), Text(csv)) << row.name;
    EXPECT_EQ(TemporaryFiles(folder_.path()), std::vector<std::string>{}) << row.name;
  }
}

// A run killed outright (SIGKILL, a power cut) leaves its temporary file; the next run for the
// same output removes it, but not one of a writer still running, nor one for another output.
TEST_F(OutputFiles, TemporaryFilesOfKilledRunsForTheSameOutputAreRemoved) {
  const std::string dead = ".out.nes.zelvano-tmp-999999999-1";
  const std::string alive = ".out.nes.zelvano-tmp-" + std::to_string(SystemHost().ProcessId()) + "-2";
  const std::string other = ".other.nes.zelvano-tmp-999999999-3";
  for (const std::string& name : {dead, alive, other}) WriteFile(At(name), Text("half a ROM"));
  const ProgramRun run = Run({"apply", "clean.nes", "change.ips", "--output", "out.nes"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(At("out.nes")), edited_);
  EXPECT_FALSE(std::filesystem::exists(At(dead)));
  EXPECT_TRUE(std::filesystem::exists(At(alive)));
  EXPECT_TRUE(std::filesystem::exists(At(other)));
}

#ifdef _WIN32
// A file replaced with --overwrite keeps its read-only attribute, Windows' counterpart of the
// permissions a replaced file keeps on POSIX, and is replaced as a read-only file is there.
TEST_F(OutputFiles, AReplacedReadOnlyFileStaysReadOnly) {
  WriteFile(At("mine.ips"), Text("old"));
  const std::wstring mine = std::filesystem::path(At("mine.ips")).wstring();
  ASSERT_TRUE(::SetFileAttributesW(mine.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "mine.ips"}).status, 1);
  const ProgramRun run = Run({"patch", "clean.nes", "edited.nes", "--output", "mine.ips", "--overwrite"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(At("mine.ips")), change_);
  const DWORD attributes = ::GetFileAttributesW(mine.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "the read-only attribute is gone";
  EXPECT_EQ(TemporaryFiles(folder_.path()), std::vector<std::string>{});

  // Held open by another program, it cannot be replaced: it stays as it was, read-only.
  WriteFile(At("held.ips"), Text("old"));
  const std::wstring held = std::filesystem::path(At("held.ips")).wstring();
  ASSERT_TRUE(::SetFileAttributesW(held.c_str(), FILE_ATTRIBUTE_READONLY));
  const HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const ProgramRun refused = Run({"patch", "clean.nes", "edited.nes", "--output", "held.ips", "--overwrite"});
  ::CloseHandle(holder);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "zelvano-teams: held.ips: File access denied.\n");
  EXPECT_EQ(ReadFile(At("held.ips")), Text("old"));
  EXPECT_NE(::GetFileAttributesW(held.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "the read-only attribute is gone";
  EXPECT_EQ(TemporaryFiles(folder_.path()), std::vector<std::string>{});
  // So that the folder can go.
  for (const std::wstring& path : {mine, held}) ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A device is no ROM, whether or not it would open (the console's do not in a program without
// a console, and Wine has no printer behind PRN): each is refused in the same words as NUL.
TEST_F(OutputFiles, WindowsDevicesAreRefusedAsRoms) {
  for (const char* device : {"NUL", "CON", "CONIN$", "CONOUT$", "PRN", "COM1"}) {
    const ProgramRun run = Run({"show", device});
    EXPECT_EQ(run.status, 1) << device;
    EXPECT_EQ(run.err, "zelvano-teams: " + std::string(device) + ": File access denied.\n");
  }
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Windows keeps its device names in every folder and under any extension. Named alone, a device
// is written into as one (NUL takes everything, as /dev/null does); named with an extension, as a
// file is named, it is refused by every writer with a text that says it is a device, and nothing
// is written anywhere. A device that cannot be written says it is one.
TEST_F(OutputFiles, WindowsDeviceNamesAreWrittenIntoAsDevicesOrRefused) {
  const std::vector<std::string> before = NamesIn(folder_.path());
  for (const auto& [writer, arguments] : Writers("NUL")) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << writer << ": " << run.err;
    EXPECT_EQ(run.err, "") << writer;
    WriteFile(rom_, SampleRom());
  }
  const struct {
    const char* name;
    const char* said;
  } refused[] = {
      {"nul.csv", "nul.csv is the Windows device NUL, not a file; name another file"},
      {"aux.csv", "aux.csv is the Windows device AUX, not a file; name another file"},
      {"com1.csv", "com1.csv is the Windows device COM1, not a file; name another file"},
      {"Con.txt", "Con.txt is the Windows device CON, not a file; name another file"},
      {"nul .ips", "nul .ips is the Windows device NUL, not a file; name another file"},
      // Wine has no printer behind PRN.
      {"PRN", "PRN is the Windows device PRN and cannot be written: File not found"},
      {"CONIN$", "CONIN$ is the Windows device CONIN$ and cannot be written: File access denied"},
      {"conout$.txt", "conout$.txt is the Windows device CONOUT$, not a file; name another file"},
  };
  for (const auto& row : refused) {
    for (const auto& [writer, arguments] : Writers(row.name)) {
      const ProgramRun run = Run(arguments);
      EXPECT_EQ(run.status, 1) << writer << " " << row.name;
      EXPECT_EQ(run.err, "zelvano-teams: " + std::string(row.said) + "\n") << writer;
      EXPECT_EQ(ReadFile(rom_), SampleRom()) << writer << " " << row.name << ": the ROM was written all the same";
    }
  }
  EXPECT_EQ(NamesIn(folder_.path()), before);
}
#endif

#ifndef _WIN32
// A device is written into, never renamed over or removed, and needs no --overwrite:
// a null device takes everything, a full one says so. The nodes are made here, not taken from the system.
TEST_F(OutputFiles, CharacterDevicesAreWrittenIntoNotReplaced) {
  if (::mknod(At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod(At("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "); it needs root with CAP_MKNOD";
  for (const auto& [device, status, err] :
       {std::tuple{"null", 0, ""}, {"full", 1, "zelvano-teams: full: Disk full.\n"}}) {
    for (const auto& [name, arguments] : Writers(device)) {
      const ProgramRun run = Run(arguments);
      EXPECT_EQ(run.status, status) << name << " to " << device;
      EXPECT_EQ(run.err, err) << name << " to " << device;
      struct stat info {};
      ASSERT_EQ(::stat(At(device).c_str(), &info), 0) << name << " removed " << device;
      EXPECT_TRUE(S_ISCHR(info.st_mode)) << name << " replaced " << device;
      EXPECT_EQ(info.st_rdev, makedev(1, std::string(device) == "null" ? 3 : 7));
      // The undo patch could not be written to the full device, so the ROM was left alone.
      if (status != 0) {
        EXPECT_EQ(ReadFile(rom_), SampleRom()) << name;
      }
      WriteFile(rom_, SampleRom());
      EXPECT_EQ(TemporaryFiles(folder_.path()), std::vector<std::string>{}) << name << " to " << device;
    }
  }
}

TEST_F(OutputFiles, AFifoIsWrittenIntoAndStaysAFifo) {
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0666), 0);
  const std::vector<Bytes> expected = WrittenToFiles();
  std::size_t n = 0;
  for (const auto& [name, arguments] : Writers("pipe")) {
    Bytes received;
    std::thread reader([&] { received = ReadFile(At("pipe")); });
    const ProgramRun run = Run(arguments);
    reader.join();
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(received, expected[n++]) << name;
    struct stat info {};
    ASSERT_EQ(::lstat(At("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << name;
    WriteFile(rom_, SampleRom());
  }
}

TEST_F(OutputFiles, DevStdoutIsTheProgramsOwnStandardOutput) {
  const std::vector<Bytes> expected = WrittenToFiles();
  std::size_t n = 0;
  for (const auto& [name, arguments] : Writers("/dev/stdout")) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const std::size_t from = name == "undo patch" ? run.out.find('\n') + 1 : 0;  // after the change it prints
    EXPECT_EQ(Text(run.out.substr(from)), expected[n++]) << name;
    WriteFile(rom_, SampleRom());
  }
}

// A link is followed: its target is replaced (or made) through a temporary file beside it, and
// the link stays. A replaced file keeps its permissions.
TEST_F(OutputFiles, LinksAreFollowedAndAReplacedFileKeepsItsMode) {
  std::filesystem::create_directory(At("elsewhere"));
  WriteFile(At("elsewhere/kept.nes"), Text("old"));
  ASSERT_EQ(::chmod(At("elsewhere/kept.nes").c_str(), 0600), 0);
  std::filesystem::create_symlink("elsewhere/kept.nes", At("link.nes"));
  std::filesystem::create_symlink("elsewhere/made.ips", At("dangling.ips"));
  WriteFile(At("mine.ips"), Text("old"));
  ASSERT_EQ(::chmod(At("mine.ips").c_str(), 0640), 0);

  ASSERT_EQ(Run({"apply", "clean.nes", "change.ips", "--output", "link.nes", "--overwrite"}).status, 0);
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "dangling.ips"}).status, 0);
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "mine.ips", "--overwrite"}).status, 0);

  EXPECT_TRUE(std::filesystem::is_symlink(At("link.nes")));
  EXPECT_TRUE(std::filesystem::is_symlink(At("dangling.ips")));
  EXPECT_EQ(ReadFile(At("elsewhere/kept.nes")), edited_);
  EXPECT_EQ(ReadFile(At("elsewhere/made.ips")), change_);
  EXPECT_EQ(ReadFile(At("mine.ips")), change_);
  struct stat info {};
  ASSERT_EQ(::stat(At("elsewhere/kept.nes").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(At("mine.ips").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(TemporaryFiles(folder_.path()), std::vector<std::string>{});
  EXPECT_EQ(TemporaryFiles(folder_.path() / "elsewhere"), std::vector<std::string>{});
}

// SIGTERM or SIGINT at any moment of `apply --output` leaves the output whole or absent and no
// temporary file, and the status says which: a run whose output is in place exits 0, whenever the
// signal came; one the signal ends has written nothing. The kills land at moments spread over the
// whole run and past it.
TEST_F(OutputFiles, AnInterruptAtAnyMomentLeavesTheOutputWholeWithExitZeroOrAbsent) {
  Bytes big = Pattern(16 << 20);
  const Bytes sample = SampleRom();
  std::copy(sample.begin(), sample.begin() + 4, big.begin());
  WriteFile(At("big.nes"), big);
  big[StatOffset(0, 1, 0)] = 200;
  big[StatOffset(4, 5, 3)] = 1;
  // How long one whole run takes here, so that the kills spread over all of it, start to end.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"apply", "big.nes", "change.ips", "--output", "whole.nes"}).status, 0);
  const auto whole = std::chrono::steady_clock::now() - start;
  int killed = 0;
  for (int attempt = 0; attempt < 24; ++attempt) {
    const std::string out = At("out-" + std::to_string(attempt) + ".nes");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(program_.c_str(), program_.c_str(), "apply", At("big.nes").c_str(), At("change.ips").c_str(), "--output",
              out.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(whole * attempt / 12);
    ::kill(child, attempt % 2 ? SIGINT : SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) ++killed;
    if (std::filesystem::exists(out)) {
      EXPECT_EQ(ReadFile(out), big) << "attempt " << attempt;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "attempt " << attempt << ": the output is in place, yet the run "
          << (WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                  : "exited " + std::to_string(WEXITSTATUS(status)));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status)) << "attempt " << attempt << ": no output, and no signal ended the run";
    }
    EXPECT_EQ(TemporaryFiles(folder_.path()), std::vector<std::string>{}) << "attempt " << attempt;
  }
  std::cout << killed << " of 24 runs were killed by the signal\n";
}
#else
TEST(OutputFilesNotOnWindows, PosixOnlyCases) {
  GTEST_SKIP() << "device nodes, FIFOs, /dev/stdout, symlinks without privilege, file modes and signals are "
                  "POSIX means; outputs naming an input and leftover temporary files are tested above";
}
#endif

}  // namespace
}  // namespace zelvano::testing
