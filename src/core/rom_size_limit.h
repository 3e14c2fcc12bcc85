#pragma once

#include <cstdint>
#include <stdexcept>

namespace zelvano {

// The largest file taken as a ROM. An NES ROM is at most a few MiB; a larger file is something
// else, and reading it would only cost memory.
inline constexpr std::uint64_t kMaxRomSize = std::uint64_t{64} << 20;

// A file refused for its size before any of it is read.
class RomSizeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws RomSizeError when a file of `size` bytes is larger than kMaxRomSize.
void CheckRomSize(std::uint64_t size);

}  // namespace zelvano
