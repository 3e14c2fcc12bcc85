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

// Merges `inputs`, each an edit of `base` in its layout, whose team records lie as in `layout`.
// Two inputs that set a value or a byte alike agree. An input of another size than the base's is
// a change of the whole file from the shorter end on: it sets the size, and an input that changes
// a byte past a shorter input's end disagrees with it (the result would depend on which came
// last). Only the bytes some input changes are looked at one by one.
MergeResult Merge(ByteView base, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast);

// The same, made in `base`'s own buffer, so that a large file is not copied once more.
MergeResult Merge(Bytes&& base, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast);

}  // namespace zelvano::patch
