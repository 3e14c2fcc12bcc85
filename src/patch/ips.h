#pragma once

// IPS, as the common patchers read it: "PATCH", records of a 3-byte big-endian offset and a
// 2-byte length (0: a run of one byte), "EOF", and optionally a 3-byte length to cut to.

#include <string>

#include "patch/patch_error.h"

namespace zelvano::patch {

// Offsets are 24 bits: a difference at or past 16 MiB cannot be expressed.
inline constexpr std::uint64_t kIpsReach = 0x1000000;

// One plain record to write.
struct IpsRecord {
  std::uint32_t offset;
  Bytes bytes;
};

// True when `patch` starts with IPS's signature.
bool IsIps(ByteView patch);

// The bytes one record writes: [offset, end).
struct IpsSpan {
  std::uint64_t offset;
  std::uint64_t end;
};

// Where a patch writes, read without applying it: its records' spans in order, and the length it
// cuts the file to, when it says one.
struct IpsReach {
  std::vector<IpsSpan> spans;
  std::optional<std::uint32_t> cutTo;
};

// The spans of every record of `patch`, the whole patch checked as ApplyIps checks it; throws
// PatchError for a truncated or malformed patch.
IpsReach ReadIpsReach(ByteView patch);

// Checks what the first bytes `head` of an IPS of `size` bytes settle, before the rest is read:
// each record they hold whole, and an EOF among them followed by other than a cut, as ApplyIps
// checks them; throws PatchError with ApplyIps's text. A record that runs past them passes.
void CheckIpsStart(ByteView head, std::uint64_t size);

// The end of the furthest byte `patch` writes (0 when it writes none), the whole patch checked as
// ApplyIps checks it; throws PatchError for a truncated or malformed patch.
std::uint64_t IpsEnd(ByteView patch);

// Applies the records in order over a copy of `source`, each as it is read (a run is never
// expanded on its own); one past the end extends the file, zeros between. With `shift` every
// record, and the cut, lands that many bytes from the offset it holds: a patch made on a copy
// whose data lies `shift` bytes earlier than this file's. The whole patch is checked, and the
// result's size known, before the result is allocated: throws PatchError for a truncated or
// malformed patch, a record moved before the file's start, or a result over kMaxTarget.
Patched ApplyIps(ByteView source, ByteView patch, std::int64_t shift = 0);

// The same, over `source`'s own bytes, so that a large file is not copied.
Patched ApplyIps(Bytes&& source, ByteView patch, std::int64_t shift = 0);

// The bytes [first, end) of the file ApplyIps(source, patch, shift) makes (fewer when it ends
// sooner), and that file's size, made without the rest of it.
struct IpsWindow {
  Bytes bytes;
  std::uint64_t size;
};
IpsWindow ApplyIpsWindow(ByteView source, ByteView patch, std::int64_t shift, std::uint64_t first, std::uint64_t end);

// The shortest patch that turns `source` into `target`, record by record: every byte that differs
// or lies past the source's end is in a plain record or a run record, unchanged bytes between
// are taken in where that is shorter, and a cut follows when the target is shorter. Throws
// PatchError when a difference lies beyond IPS's reach.
Bytes MakeIps(ByteView source, ByteView target);

// A patch of the given records as they stand (a record of 65,535 bytes at most each).
Bytes WriteIps(const std::vector<IpsRecord>& records);

}  // namespace zelvano::patch
