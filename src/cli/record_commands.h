#pragma once

// The commands on the team records: show, export, import, set and diff. Each returns its exit
// status and throws DataError or UsageError for the caller to report.

#include <string>

#include "command_support.h"

namespace zelvano::cli {

// Prints one team (by name or number), or all five when `team` is empty.
int Show(const RomOptions& rom, const std::string& team);

// Writes all five teams as text, CSV or JSON to standard output or `output`.
int Export(const RomOptions& rom, const std::string& format, const std::string& output);

// Puts the values `file` names into the ROM; with `undoPath`, first writes the patch taking it back.
int Import(const RomOptions& rom, const std::string& file, const std::string& format, bool dryRun,
           const std::string& undoPath);

struct SetArguments {
  std::string team, member, stat, value;
};

// Changes one value, as Import does.
int Set(const RomOptions& rom, const SetArguments& set, bool dryRun, const std::string& undoPath);

// Lists each value that differs; 0 when none does, 1 otherwise.
int Diff(const RomOptions& a, const std::string& b);

}  // namespace zelvano::cli
