#include "cli/patch_input.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "core/message_text.h"
#include "patch/patch_kind.h"
#include "patch/patch_size_limit.h"
#include "cli/standard_stream.h"

namespace zelvano::cli {

std::optional<RomLayout> PatchLayoutOption::madeOn() const {
  return name.empty() ? std::nullopt : patch::LayoutNamed(name);
}

void AddPatchLayoutOption(CLI::App& command, PatchLayoutOption& option) {
  const std::string names = std::string(patch::LayoutName(RomLayout::Headerless)) + "|" +
                            std::string(patch::LayoutName(RomLayout::WithHeader));
  command
      .add_option("--patch-layout", option.name,
                  "What the patch was made on: " + names + "; else what the patch proves, or as written")
      ->type_name("LAYOUT")
      ->check(CLI::Validator(
          [](std::string& name) {
            return patch::LayoutNamed(name) ? std::string() : "'" + name + "' is neither headerless nor headered";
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
  const std::optional<ExpectedChecksum> expected = option.checksum();
  if (!expected) return;
  try {
    CheckExpectedChecksum(name, rom, HasInesHeader(layout), *expected);
  } catch (const ChecksumMismatchError& error) {
    throw DataError(error.what() + after);
  }
}

std::string PatchLayoutWay(RomLayout layout) { return "--patch-layout " + std::string(patch::LayoutName(layout)); }

ByteString ReadPatchFile(const std::string& path, Host& host) {
  try {
    return ReadWholeFile(path, &patch::CheckPatchFileSize, host);
  } catch (const patch::PatchError& error) {
    throw DataError(AboutFile(path, error.what()).Text());
  }
}

bool IsPatchFile(const std::string& path, Host& host) {
  return patch::KindOfPatch(ReadFileStart(path, 8, host)).has_value();
}

patch::PlacedPatch PlacePatch(ByteString rom, RomLayout romLayout, const ByteString& patch,
                              const std::string& patchPath, const PatchLayoutOption& layout, StandardStream& err) {
  try {
    patch::PlacedPatch placed = patch::ApplyToRom(std::move(rom), romLayout, patch, layout.madeOn());
    const std::string line = patch::PlacementText(placed, patchPath, PatchLayoutWay(placed.otherReading));
    if (!line.empty()) err.Write(line + "\n");
    return placed;
  } catch (const patch::PatchError& error) {
    throw DataError(AboutFile(patchPath, error.what()).Text());
  }
}

}  // namespace zelvano::cli
