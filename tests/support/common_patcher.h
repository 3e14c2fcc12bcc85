#pragma once

// The common IPS/BPS patcher, built by the shared peers folder's script beside the checkout, for
// tests that check it applies what we write. POSIX only: the script is a shell script.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zelvano::testing {

// The peers' build script; the test is skipped, with its path said, when it is absent.
inline std::filesystem::path CommonPatcherScript(const std::string& peersFolder) {
  return std::filesystem::path(peersFolder) / "build-flips";
}

// Builds the patcher into `buildFolder` once (the patch benchmark builds it there too) and
// returns the program's path: the script's last line of output. Tests of several programs run at
// once and the script starts by emptying the folder, so the build is taken under a lock beside it.
inline std::string BuildCommonPatcher(const std::string& peersFolder, const std::string& buildFolder) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(buildFolder).parent_path(), ignored);
  const std::string command =
      "flock '" + buildFolder + ".lock' '" + CommonPatcherScript(peersFolder).string() + "' '" + buildFolder + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  std::string program;
  if (!pipe) return program;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get())) program = line;
  while (!program.empty() && program.back() == '\n') program.pop_back();
  return program;
}

// The common patcher, built as BuildCommonPatcher builds it; empty when the peers folder has no
// build script, so that a test can say it has nothing to compare with.
inline std::string CommonPatcher(const std::string& peersFolder, const std::string& buildFolder) {
  if (!std::filesystem::exists(CommonPatcherScript(peersFolder))) return "";
  return BuildCommonPatcher(peersFolder, buildFolder);
}

// Applies the patch at `patch` to the file at `source` with the common patcher, as its users do,
// writing `output` afresh; true when it did.
inline bool CommonPatcherApplies(const std::string& patcher, const std::string& patch, const std::string& source,
                                 const std::string& output) {
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  const auto quoted = [](const std::string& path) { return "'" + path + "'"; };
  const std::string command = quoted(patcher) + " --apply --exact " + quoted(patch) + " " + quoted(source) + " " +
                              quoted(output) + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace zelvano::testing
