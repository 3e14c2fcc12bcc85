#pragma once

// Writes into an existing file in place, region by region, so that a failure part way leaves
// the file as it was whenever the host lets the earlier regions be put back.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "whole_file.h"

namespace zelvano {

struct ByteRegion {
  std::int64_t offset;
  ByteString before;  // what the file holds there now
  ByteString after;   // what it is to hold
  std::string name;   // for messages: "Nekketsu", "the bytes at 0x10"
};

// A write of several regions that failed part way; what() says which region failed, why, and
// whether the regions written before it were put back.
class PartialWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes each region's `after` at its offset, each through the checked open, seek, write and
// close. When a write fails after others succeeded, those get their `before` back. Throws
// RomIoError when the first write fails, PartialWriteError when a later one does.
void WriteRegionsInPlace(const std::string& path, const std::vector<ByteRegion>& regions);

// Regions covering every run of bytes at which `before` and `after` (of one size) differ.
std::vector<ByteRegion> DifferingRegions(const ByteString& before, const ByteString& after);

}  // namespace zelvano
