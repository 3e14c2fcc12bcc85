#pragma once

// The file steps the commands of zelvano-teams share; their failures read as the window words
// them, after the file's name.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host_file.h"
#include "rom_io_error.h"
#include "whole_file.h"

namespace zelvano::cli {

class StandardStream;

// Throws DataError "<path>: <the step's message>.".
[[noreturn]] void FailOn(const std::string& path, const RomIoError& error);

// A file the command is to write, checked before anything is read: never one of `inputs`, and a
// regular file already there is replaced only with --overwrite.
void RequireNewOutput(const std::string& path, bool overwrite, const std::vector<std::string>& inputs, Host& host);

// Every byte of the file at `path`.
ByteString ReadBytes(const std::string& path, Host& host);

// Writes the whole file at `path` as WriteWholeFile does: a regular file through a flushed
// temporary file beside it, a device, FIFO or stream straight into.
void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, bool replace, Host& host);

// Writes a command's result to `path`, or to standard output when `path` is "-"; an existing
// regular file is replaced only with `overwrite` (RequireNewOutput has said so before).
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite, StandardStream& out,
                 Host& host);

}  // namespace zelvano::cli
