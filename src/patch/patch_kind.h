#pragma once

// Either kind of patch: how a kind is named, how a patch tells its own kind, and the one way
// every front end makes and applies one.

#include <optional>
#include <string_view>

#include "patch/patch_error.h"

namespace zelvano::patch {

enum class PatchKind { Ips, Bps };

// "ips" or "bps": the kind's name on a command line, in a file name's extension, on the page.
std::string_view KindName(PatchKind kind);

// The kind called `name` ("ips", "bps", any case); nothing for another name.
std::optional<PatchKind> KindNamed(std::string_view name);

// The kind a file name's extension says (".ips", ".bps", any case); nothing for another name.
std::optional<PatchKind> KindOfFileName(std::string_view path);

// The kind `patch`'s own signature says; nothing when it has neither signature.
std::optional<PatchKind> KindOfPatch(ByteView patch);

// The patch of that kind that turns `source` into `target`; throws PatchError when IPS cannot
// express the change.
Bytes MakePatch(PatchKind kind, ByteView source, ByteView target);

// Applies `patch`, of the kind its signature says, to `source`; throws PatchError "not an IPS or
// BPS patch" for neither, and each kind's own refusals.
Patched ApplyPatch(ByteView source, ByteView patch);

}  // namespace zelvano::patch
