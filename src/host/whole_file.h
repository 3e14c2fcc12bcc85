#pragma once

// Whole files that are not edited in place: inputs read at once, and outputs written so that a
// file they replace is whole or as it was, and a device, FIFO or stream is written straight into.
// Every file call goes through the Host handed in.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_file.h"

namespace zelvano {

using ByteString = std::vector<std::uint8_t>;

// An output the command must not write: an input under another name, a link that cannot be
// followed. Nothing has been written when it is thrown.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Every byte of the regular file at `path`.
ByteString ReadWholeFile(const std::string& path, Host& host = SystemHost());

// The same, once `checkSize` has been given the file's size: it throws to refuse the file before
// any of it is read. The buffer has room for at least `room` bytes, so that growing it that far
// does not move it (and copy the file again).
ByteString ReadWholeFile(const std::string& path, void (*checkSize)(std::uint64_t size), Host& host = SystemHost(),
                         std::size_t room = 0);

// The first `size` bytes of the regular file at `path`, or all of it when it is shorter.
ByteString ReadFileStart(const std::string& path, std::size_t size, Host& host = SystemHost());

// Every byte the stream at `path` (a pipe, a device: what is not a regular file) gives until it
// ends, read through `host`; reading stops once more than `limit` bytes have come, so a longer
// result says there was more. Failures name `path`.
ByteString ReadThrough(const std::string& path, std::size_t limit, Host& host = SystemHost());

// True when writing `path` would replace an existing regular file (links followed); a device, a
// FIFO or a stream is written into, not replaced.
bool OutputReplacesFile(const std::string& path, Host& host = SystemHost());

// Throws OutputError when `output` is one of `inputs`, by name or as the same file reached by
// another name (a hard link, a symlink).
void RefuseOutputSameAsInput(const std::string& output, const std::vector<std::string>& inputs,
                             Host& host = SystemHost());

// Throws OutputError "standard output is the same file as <input>; ..." when this process's
// standard output is a regular file that is one of `inputs` (a shell's ">> game.nes"), whatever
// the output is called on the command line ("-", /dev/stdout, nothing at all).
void RefuseStandardOutputSameAsInput(const std::vector<std::string>& inputs, Host& host = SystemHost());

// When a whole-file write waits for the disk before it renames the file into place.
enum class Flush {
  // When it replaces a file, so that a power cut leaves the old file or the new one. A new file
  // holds nothing its inputs do not, so it is not waited for, as a copy is not.
  WhenReplacing,
  // Always: the file is the only copy of what it holds (an undo patch, written before the ROM).
  Always,
};

// Writes `bytes` as the whole content of `path`, links followed. A regular file is written to a
// temporary file beside it (".NAME.zelvano-tmp-..."), flushed as `flush` says and renamed over
// it, keeping its permissions, so `path` is whole or as it was; the temporary file never outlives
// a failure or an interrupt, and ones left by a killed run are removed. An interrupt while it is
// written removes it and ends the process, nothing renamed; once it is renamed into place, an
// interrupt waits for the process to end, so the program exits with its own status. A device, a FIFO or /dev/stdout is
// written straight into, and so is a Windows device named alone (NUL, CON); one named with an extension (nul.csv) is
// refused with OutputError, and so is a device that cannot be written. Without `replace` an existing regular file is
// refused and left untouched.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool replace,
                    Host& host = SystemHost(), Flush flush = Flush::WhenReplacing);

}  // namespace zelvano
