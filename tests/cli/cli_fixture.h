#pragma once

// A ROM in a temporary folder and the real zelvano-teams run on it as a process.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "support/run_program.h"
#include "core/team_table.h"
#include "support/temp_folder.h"
#if !defined(_WIN32) && defined(ZELVANO_PEERS_DIR)
#include "support/common_patcher.h"
#endif

namespace zelvano::testing {

inline constexpr std::size_t kTableStart = 0x1AC85;
inline constexpr std::size_t kTableEnd = kTableStart + kTeamCount * kTeamRecordSize;

// An iNES signature, then bytes whose neighbours differ up to a little past the table.
inline Bytes SampleRom(bool signature = true) {
  Bytes rom = Pattern(kTableEnd + 64);
  if (signature) {
    rom[0] = 'N';
    rom[1] = 'E';
    rom[2] = 'S';
    rom[3] = 0x1A;
  }
  return rom;
}

// The name of every command of the program, in the order its help lists them.
inline std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const cli::CommandRow& row : cli::CommandTable()) names.push_back(row.name);
  return names;
}

// Where a member's stat lies in a ROM with its header (c: 0 HP, 1 SPEED, 2 POWER, 3 DEFENSE).
inline std::size_t StatOffset(int team, int member, int c) {
  return kTableStart + static_cast<std::size_t>(team * kTeamRecordSize + (member - 1) * kCharacteristicCount + c);
}

// The positions at which two byte strings differ, with the second's byte there.
inline std::map<std::size_t, int> Differences(const Bytes& before, const Bytes& after) {
  std::map<std::size_t, int> changed;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const int a = i < before.size() ? before[i] : -1;
    const int b = i < after.size() ? after[i] : -1;
    if (a != b) changed[i] = b;
  }
  return changed;
}

class TeamsProgram : public ::testing::Test {
protected:
  void SetUp() override { WriteFile(rom_, SampleRom()); }

  // Runs the program in the temporary folder: names in `arguments` are relative to it.
  ProgramRun Run(const std::vector<std::string>& arguments, const Environment& environment = {}) {
    return RunProgram(program_, arguments, folder_.path(), environment);
  }

  std::string At(const std::string& name) const { return folder_ / name; }

  // Imports `text` from the file `name`: refused with `message`, nothing printed, the ROM as it was.
  void ExpectImportRefused(const std::string& name, const std::string& text, const std::string& message) {
    WriteFile(At(name), Bytes(text.begin(), text.end()));
    const ProgramRun run = Run({"import", "game.nes", name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zelvano-teams: " + message + "\n");
    EXPECT_EQ(ReadFile(rom_), SampleRom());
  }

  // Runs `line` through the system's shell in the temporary folder, as a user types it, with the
  // program's folder first on PATH; its own redirections go where it says. The shell is the POSIX
  // one, and on Windows cmd.exe, which takes the rest of its command line as typed.
  ProgramRun RunShell(const std::string& line) {
    const std::string programFolder = std::filesystem::path(program_).parent_path().string();
#ifdef _WIN32
    return RunCommandLine("cmd.exe /d /c set \"PATH=" + NativePath(programFolder) + ";%PATH%\" & " + line,
                          folder_.path());
#else
    return RunProgram("/bin/sh", {"-c", "PATH=" + Quote(programFolder) + ":\"$PATH\"; " + line}, folder_.path());
#endif
  }

  // What the common patcher makes of the file `source` with the patch `patch` (names in the
  // temporary folder), written to common.out; nothing on Windows, in a test program not told where
  // the peers folder is, or without it, so that a test compares with it only where it is.
  std::optional<Bytes> CommonPatcherResult(const std::string& patch, const std::string& source) {
#if defined(_WIN32) || !defined(ZELVANO_PEERS_DIR)
    static_cast<void>(patch);
    static_cast<void>(source);
    return std::nullopt;
#else
    const std::string patcher = CommonPatcher(ZELVANO_PEERS_DIR, ZELVANO_PEER_BUILD "/flips");
    if (patcher.empty()) return std::nullopt;
    EXPECT_TRUE(CommonPatcherApplies(patcher, At(patch), At(source), At("common.out"))) << patch;
    return ReadFile(At("common.out"));
#endif
  }

  TempFolder folder_;
  std::string rom_ = folder_ / "game.nes";
  std::string program_ = ZELVANO_TEAMS_PROGRAM;
};

// Beside the ROM, a clean copy and an edited one that differ in two team values.
class EditedRomProgram : public TeamsProgram {
protected:
  void SetUp() override {
    TeamsProgram::SetUp();
    WriteFile(At("clean.nes"), SampleRom());
    edited_ = SampleRom();
    edited_[StatOffset(0, 1, 0)] = 200;
    edited_[StatOffset(4, 5, 3)] = 1;
    WriteFile(At("edited.nes"), edited_);
  }
  Bytes edited_;
};

}  // namespace zelvano::testing
