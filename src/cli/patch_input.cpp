/*
 * Turns what the command line says about patches and ROMs into bytes, checks and a placed patch.
 * The option functions validate their text during parsing; later the same readers turn that text
 * into a placement or a checksum. Files come in through size-limited reads, and both PlacePatch
 * overloads end in one template that applies the patch and reports on it. Errors of the patch
 * library leave here as DataError naming the patch file.
 */
#include "cli/patch_input.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "cli/shown_text.h"
#include "core/message_text.h"
#include "patch/patch_kind.h"
#include "patch/patch_size_limit.h"
#include "cli/standard_stream.h"

namespace zelvano::cli {

// No value leaves the choice of placement to patch::ApplyToRom.
std::optional<patch::Placement> PatchLayoutOption::told() const {
  return name.empty() ? std::nullopt : patch::PlacementNamed(name);
}

void AddPatchLayoutOption(CLI::App& command, PatchLayoutOption& option) {
  using patch::Placement;
  using patch::PlacementName;
  // The validator below runs during parsing, after this function has returned, so it captures
  // these strings by copy.
  const std::string asWritten(PlacementName(Placement::AsWritten)), after(PlacementName(Placement::AfterHeader)),
      minus(PlacementName(Placement::MinusHeader));
  command
      .add_option("--patch-layout", option.name,
                  "Where the patch goes: " + asWritten + " (at the offsets it holds), " + after +
                      " (it was made on a dump without the 16-byte iNES header: after this ROM's header) or " + minus +
                      " (made on a copy with the header: 16 bytes earlier in a dump without one). Else a BPS goes "
                      "where its CRC-32 proves, an IPS as written")
      ->type_name("LAYOUT")
      ->check(CLI::Validator(
          [=](std::string& name) {
            // To the parser an empty string means the value is accepted; other text is the error
            // shown.
            return patch::PlacementNamed(name)
                       ? std::string()
                       : Quoted(name) + " is not a patch layout (" + asWritten + ", " + after + " or " + minus + ")";
          },
          "", "patch layout"));
}

void AddExpectOption(CLI::App& command, ExpectOption& option) {
  command
      .add_option("--expect", option.text,
                  "The CRC-32 (8 hexadecimal digits) or SHA-1 (40) the patch's readme gives for the ROM, of the whole "
                  "file or of the data after its header; another ROM is refused")
      ->type_name("CHECKSUM")
      ->check(CLI::Validator(
          [](std::string& text) { return ReadExpectedChecksum(text) ? std::string() : NotAChecksumText(text); }, "",
          "checksum"));
}

void CheckExpected(const ExpectOption& option, const std::string& name, std::span<const std::uint8_t> rom,
                   RomLayout layout, const std::string& after) {
  // Without --expect there is no checksum, and the ROM is not looked at.
  const std::optional<ExpectedChecksum> expected = option.checksum();
  if (!expected) return;
  try {
    CheckExpectedChecksum(name, rom, HasInesHeader(layout), *expected);
  } catch (const ChecksumMismatchError& error) {
    throw DataError(error.what() + after);
  }
}

std::string PatchLayoutWay(patch::Placement placement) {
  return "--patch-layout " + std::string(patch::PlacementName(placement));
}

ByteString ReadPatchFile(const std::string& path, Host& host) {
  try {
    // The size check throws PatchError, which knows no path; the catch adds it.
    return ReadWholeFile(path, &patch::CheckPatchFileSize, host);
  } catch (const patch::PatchError& error) {
    throw DataError(AboutFile(path, error.what()).Text());
  }
}

ByteString ReadWholeRom(const std::string& path, Host& host, std::size_t room) {
  return WithRomNamed(path, [&] { return ReadWholeFile(path, &CheckRomSize, host, room); });
}

// Reads at most the first 8 bytes, so a large ROM is not loaded just to be told apart. Only the
// start counts: a patch damaged further on is still taken for a patch.
bool IsPatchFile(const std::string& path, Host& host) {
  return patch::KindOfPatch(ReadFileStart(path, 8, host)).has_value();
}

namespace {

// The placement and its lines on `err`, for either way of handing the ROM over.
template <class Rom>
patch::PlacedPatch Placed(Rom&& rom, RomLayout romLayout, const ByteString& patch, const std::string& patchPath,
                          const PatchLayoutOption& layout, StandardStream& err) {
  try {
    // Applying comes first, so a patch that fails leaves no placement lines on `err`.
    patch::PlacedPatch placed = patch::ApplyToRom(std::forward<Rom>(rom), romLayout, patch, layout.told());
    if (const std::string line = patch::PlacementText(placed, patchPath); !line.empty()) err.Write(line + "\n");
    for (const std::string& line : patch::ReadingsText(placed, patchPath, PatchLayoutWay(placed.other)))
      err.Write(line + "\n");
    return placed;
  } catch (const patch::PatchError& error) {
    throw DataError(AboutFile(patchPath, error.what()).Text());
  }
}

}  // namespace

patch::PlacedPatch PlacePatch(const ByteString& rom, RomLayout romLayout, const ByteString& patch,
                              const std::string& patchPath, const PatchLayoutOption& layout, StandardStream& err) {
  // The view leaves the caller's ROM as it was, which merge relies on when it places several
  // patches on one BASE.
  return Placed(patch::ByteView(rom), romLayout, patch, patchPath, layout, err);
}

patch::PlacedPatch PlacePatch(ByteString&& rom, RomLayout romLayout, const ByteString& patch,
                              const std::string& patchPath, const PatchLayoutOption& layout, StandardStream& err) {
  // The caller gives its buffer up here and must not count on its contents afterwards, even when
  // this throws.
  return Placed(std::move(rom), romLayout, patch, patchPath, layout, err);
}

}  // namespace zelvano::cli
