#pragma once

// What the commands of zelvano-teams share: the ROM options, and file steps whose failures read
// as the window words them, after the file's name.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "rom_io_error.h"
#include "team_table_file.h"
#include "whole_file.h"

namespace zelvano::cli {

// A usage error found after parsing (a format no name tells, say); exit status 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What every command that names a ROM shares.
struct RomOptions {
  std::string rom;
  bool headerless = false;
  bool force = false;

  RomLayout layout() const { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }

  // The team records of the ROM the options name.
  TeamTableFile file() const { return TeamTableFile(rom, layout()); }
};

// Throws DataError "<path>: <the step's message>.".
[[noreturn]] void FailOn(const std::string& path, const RomIoError& error);

// The five records of the ROM the options name.
TeamTable ReadTable(const RomOptions& rom);

// Writing commands refuse a file that does not look like a ROM, before anything else is checked.
void RequireRomToWrite(const RomOptions& rom);

// A file the command is to write, checked before anything is: never one of `inputs`, and a
// regular file already there is replaced only when asked.
void RequireNewOutput(const std::string& path, bool replace, const std::vector<std::string>& inputs);

// Every byte of the file at `path`.
ByteString ReadBytes(const std::string& path);

// Writes a whole new file, flushed, through a temporary file beside it.
void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, bool replace);

// "0x1AC85".
std::string Hex(std::uint64_t value);

}  // namespace zelvano::cli
