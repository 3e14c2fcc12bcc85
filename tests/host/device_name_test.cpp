/*
 * Runs WindowsDeviceOf and NamesDeviceAlone over one table of paths, so that each path pins down
 * both answers together. Neither answer needs the path to exist.
 */
#include "host/device_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelvano {
namespace {

// Windows' rule for the names it keeps for devices, answered alike on every system.
TEST(WindowsDeviceNames, AreKnownInAnyFolderCaseAndExtension) {
  struct Row {
    const char* path;
    std::optional<std::string> device;
    // True when only a folder, a drive, a trailing colon or a trailing space goes with the device
    // name. An extension makes it false though the device is still found: nul.csv gives NUL and
    // false.
    bool alone;
  };
  // The nullopt rows are near misses: the device must be the last part of the path, up to its
  // first dot, so teams.nul and nul\teams.csv name none.
  for (const Row& row : {
           Row{"NUL", "NUL", true},
           Row{"nul", "NUL", true},
           Row{"Con", "CON", true},
           Row{"COM1:", "COM1", true},
           Row{"NUL ", "NUL", true},
           Row{"C:nul", "NUL", true},
           Row{"C:\\out\\aux", "AUX", true},
           Row{"out/prn", "PRN", true},
           Row{"nul.csv", "NUL", false},
           Row{"aux.csv", "AUX", false},
           Row{"com1.csv", "COM1", false},
           Row{"LPT9.tar.gz", "LPT9", false},
           Row{"C:\\out\\Nul.csv", "NUL", false},
           Row{"nul .txt", "NUL", false},
           Row{"COM\xC2\xB9.txt", "COM\xC2\xB9", false},
           Row{"CONIN$", "CONIN$", true},
           Row{"conout$", "CONOUT$", true},
           Row{"C:\\out\\conin$.txt", "CONIN$", false},
           Row{"conin", std::nullopt, false},
           Row{"com0.csv", std::nullopt, false},
           Row{"com10", std::nullopt, false},
           Row{"null.csv", std::nullopt, false},
           Row{"console", std::nullopt, false},
           Row{"my nul.csv", std::nullopt, false},
           Row{"nul\\teams.csv", std::nullopt, false},
           Row{"teams.nul", std::nullopt, false},
           Row{"", std::nullopt, false},
       }) {
    EXPECT_EQ(WindowsDeviceOf(row.path), row.device) << row.path;
    EXPECT_EQ(NamesDeviceAlone(row.path), row.alone) << row.path;
  }
}

}  // namespace
}  // namespace zelvano
