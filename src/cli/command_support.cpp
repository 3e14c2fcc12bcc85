#include "command_support.h"

#include <cstdio>

#include "data_error.h"
#include "message_text.h"

namespace zelvano::cli {

[[noreturn]] void FailOn(const std::string& path, const RomIoError& error) {
  throw DataError(WithFinalPeriod(path + ": " + error.what()));
}

TeamTable ReadTable(const RomOptions& rom) {
  try {
    return rom.file().ReadTable();
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
}

void RequireRomToWrite(const RomOptions& rom) {
  if (rom.headerless || rom.force) return;
  bool signed_ = false;
  try {
    signed_ = rom.file().HasInesSignature();
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
  if (!signed_)
    throw DataError(rom.rom + " does not look like an NES ROM (no iNES header); --headerless or --force");
}

void RequireNewOutput(const std::string& path, bool replace, const std::vector<std::string>& inputs) {
  RefuseOutputSameAsInput(path, inputs);
  if (!replace && OutputReplacesFile(path)) throw DataError(path + " already exists; --force replaces it");
}

ByteString ReadBytes(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, bool replace) {
  try {
    WriteWholeFile(path, bytes, replace);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace zelvano::cli
