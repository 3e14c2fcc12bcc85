#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace zelvano::patch {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A patch that cannot be made or applied; what() says why, for a person.
class PatchError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelvano::patch
