#pragma once

// The commands on patches: patch makes an IPS or BPS patch of an edited file, apply puts one
// onto a ROM, into a new file or in place.

#include <string>

#include "command_support.h"

namespace zelvano::cli {

struct PatchArguments {
  std::string original, edited, output, format, patchFile;
  bool whole = false;
  bool inPlace = false;
};


// Writes the patch that turns the original into the edited file.
int MakePatch(const RomOptions& rom, const PatchArguments& args);

// Applies the patch to the ROM, to --output or in place; every check comes before any write.
int ApplyPatch(const RomOptions& rom, const PatchArguments& args);

}  // namespace zelvano::cli
