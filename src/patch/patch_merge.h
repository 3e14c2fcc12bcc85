#pragma once

// Several edits of one base ROM made into one: the team values each sets are gathered, bytes
// outside the team records are taken from the one input that changes them, and every place two
// inputs disagree is named.

#include <string>
#include <vector>

#include "patch/patch_error.h"
#include "core/team_table_file.h"

namespace zelvano::patch {

// One input: how messages name it, and the whole file it makes of the base.
struct MergeInput {
  std::string name;
  Bytes result;
};

// The merged file, and one line for each place two inputs disagree ("Reihou member 2 SPEED: 60
// in a.ips, 61 in b.bps"); with `preferLast` the later input's bytes are taken there and the
// line says so, else `merged` is empty whenever a line is given.
struct MergeResult {
  Bytes merged;
  std::vector<std::string> conflicts;
};

// Merges `inputs`, each an edit of `base`, whose team records lie as in `layout`. Two inputs
// that set a value or a byte alike agree; a size is set by an input whose size differs from the
// base's.
MergeResult Merge(ByteView base, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast);

}  // namespace zelvano::patch
