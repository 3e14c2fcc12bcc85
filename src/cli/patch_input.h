#pragma once

// What the commands that take a patch share: reading it within the size any patch of a ROM can
// have, --patch-layout, and applying it where it belongs with the line that says so.

#include <optional>
#include <string>

#include "core/expected_checksum.h"
#include "patch/patch_layout.h"
#include "host/whole_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

class StandardStream;

// The user's word on what the patches were made on; none unless --patch-layout is given.
struct PatchLayoutOption {
  std::string name;
  std::optional<RomLayout> madeOn() const;
};

// The checksum --expect says the ROM has; none unless given.
struct ExpectOption {
  std::string text;
  std::optional<ExpectedChecksum> checksum() const { return ReadExpectedChecksum(text); }
};

// Declares --expect CHECKSUM on `command`, whose ROM it checks.
void AddExpectOption(CLI::App& command, ExpectOption& option);

// Throws DataError when --expect was given and `rom` (named `name`, of `layout`) is not that dump;
// `after` follows the core's text ("; nothing written").
void CheckExpected(const ExpectOption& option, const std::string& name, std::span<const std::uint8_t> rom,
                   RomLayout layout, const std::string& after = "");

// Declares --patch-layout headerless|headered on `command`.
void AddPatchLayoutOption(CLI::App& command, PatchLayoutOption& option);

// How messages say the way to read an IPS as made on `layout`: "--patch-layout headerless".
std::string PatchLayoutWay(RomLayout layout);

// Every byte of the patch at `path`; refused by its size, before it is read, past the largest
// patch a ROM can have.
ByteString ReadPatchFile(const std::string& path, Host& host);

// True when the file at `path` starts with an IPS or BPS signature.
bool IsPatchFile(const std::string& path, Host& host);

// `patch` (read from `patchPath`) applied to `rom`, a file of `romLayout`, where it belongs; a
// placement other than as written, or an IPS that cannot tell, is said on `err`. Throws
// DataError "<patchPath>: <why>". `rom` is taken by value: an IPS as written patches its bytes.
patch::PlacedPatch PlacePatch(ByteString rom, RomLayout romLayout, const ByteString& patch,
                              const std::string& patchPath, const PatchLayoutOption& layout, StandardStream& err);

}  // namespace zelvano::cli
