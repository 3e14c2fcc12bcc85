#pragma once

// The file steps the commands of zelvano-teams share; their failures read as the window words
// them, after the file's name.

#include <cstdint>
#include <span>
#include <string>

#include "rom_io_error.h"
#include "whole_file.h"

namespace zelvano::cli {

class StandardStream;

// Throws DataError "<path>: <the step's message>.".
[[noreturn]] void FailOn(const std::string& path, const RomIoError& error);

// A file the command is to create: one already there is replaced only with --overwrite.
void RequireNewOrOverwrite(const std::string& path, bool overwrite);

// Every byte of the file at `path`.
ByteString ReadBytes(const std::string& path);

// Writes a whole new file, flushed, through a temporary file beside it.
void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, bool replace);

// Writes a command's result to `path`, or to standard output when `path` is "-"; an existing
// file is replaced only with `overwrite`.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite, StandardStream& out);

// "0x1AC85".
std::string Hex(std::uint64_t value);

}  // namespace zelvano::cli
