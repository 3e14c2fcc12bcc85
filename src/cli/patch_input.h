#pragma once

// What the commands that work on patches share: reading a patch within the size any patch of a
// ROM can have and a ROM within the ROM size limit, --patch-layout, and applying a patch where it
// belongs with the lines that say so.

#include <optional>
#include <string>

#include "cli/data_error.h"
#include "core/expected_checksum.h"
#include "core/message_text.h"
#include "core/rom_size_limit.h"
#include "patch/patch_layout.h"
#include "host/whole_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

class StandardStream;

// The user's word on where the patches go; none unless --patch-layout is given.
struct PatchLayoutOption {
  std::string name;
  std::optional<patch::Placement> told() const;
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

// Declares --patch-layout as-written|after-header|minus-header on `command`.
void AddPatchLayoutOption(CLI::App& command, PatchLayoutOption& option);

// How messages say the way to a placement: "--patch-layout after-header".
std::string PatchLayoutWay(patch::Placement placement);

// Every byte of the patch at `path`; refused by its size, before it is read, past the largest
// patch a ROM can have.
ByteString ReadPatchFile(const std::string& path, Host& host);

// Every byte of the ROM (or any file a command reads whole in its place) at `path`, in a buffer
// with room for `room` bytes; refused by its size, before it is read, past the ROM size limit,
// naming `path`: what one command writes, another reads.
ByteString ReadWholeRom(const std::string& path, Host& host, std::size_t room = 0);

// Throws DataError "<path>: <what>" for the ROM size limit's refusal from `read`; passes every
// other failure on.
template <class Read>
auto WithRomNamed(const std::string& path, Read&& read) {
  try {
    return read();
  } catch (const RomSizeError& error) {
    throw DataError(AboutFile(path, error.what()).Text());
  }
}

// True when the file at `path` starts with an IPS or BPS signature.
bool IsPatchFile(const std::string& path, Host& host);

// `patch` (read from `patchPath`) applied to `rom`, a file of `romLayout`, where it belongs; a
// placement other than as written, or an IPS whose other reading would change the team records
// differently, is said on `err`. Throws DataError "<patchPath>: <why>". An IPS patches a copy of
// `rom`; a BPS makes a file of its own.
patch::PlacedPatch PlacePatch(const ByteString& rom, RomLayout romLayout, const ByteString& patch,
                              const std::string& patchPath, const PatchLayoutOption& layout, StandardStream& err);

// The same, patching `rom`'s own bytes where it can, so that a large ROM is not copied.
patch::PlacedPatch PlacePatch(ByteString&& rom, RomLayout romLayout, const ByteString& patch,
                              const std::string& patchPath, const PatchLayoutOption& layout, StandardStream& err);

}  // namespace zelvano::cli
