#pragma once

// IPS, as the common patchers read it: "PATCH", records of a 3-byte big-endian offset and a
// 2-byte length (0: a run of one byte), "EOF", and optionally a 3-byte length to cut to.

#include <optional>
#include <string>

#include "patch_error.h"

namespace zelvano::patch {

// Offsets are 24 bits: a difference at or past 16 MiB cannot be expressed.
inline constexpr std::uint64_t kIpsReach = 0x1000000;

struct IpsRecord {
  std::uint32_t offset;
  Bytes bytes;  // a run record arrives expanded
};

struct IpsPatch {
  std::vector<IpsRecord> records;
  std::optional<std::uint32_t> truncateTo;
};

// True when `patch` starts with IPS's signature.
bool IsIps(ByteView patch);

// Reads a whole IPS patch; throws PatchError for a truncated or malformed one.
IpsPatch ReadIps(ByteView patch);

// The records in order over a copy of `source`; one past the end extends it (zeros between).
Bytes ApplyIps(ByteView source, const IpsPatch& patch);

// The patch that turns `source` into `target`: records for the bytes that differ or lie past the
// source's end, and a cut when the target is shorter. Throws PatchError when a difference lies
// beyond IPS's reach.
Bytes MakeIps(ByteView source, ByteView target);

// A patch of the given records as they stand (a record of 65,535 bytes at most each).
Bytes WriteIps(const std::vector<IpsRecord>& records);

}  // namespace zelvano::patch
