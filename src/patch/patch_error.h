#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace zelvano::patch {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The largest file a patch may make; far beyond any ROM, and a bound on memory. Both kinds refuse
// a larger one before allocating it.
inline constexpr std::uint64_t kMaxTarget = std::uint64_t{1} << 30;

// What applying a patch gives: the patched bytes, and the length an IPS patch cuts the file to,
// when it says one (even one that cuts nothing).
struct Patched {
  Bytes target;
  std::optional<std::uint32_t> cutTo;
};

// A patch that cannot be made or applied; what() says why, for a person.
class PatchError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelvano::patch
