#pragma once

#include <stdexcept>

namespace zelvano {

// Standard input, output or error could not be given the null device.
class StandardDescriptorError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Gives standard input, output and error the null device wherever one is closed (or, on Windows,
// missing or no longer valid), so that no file a program opens later takes its place and receives
// what the program prints. Every program calls it first, before it opens anything. Throws
// StandardDescriptorError when the null device cannot be opened.
void OpenStandardDescriptors();

}  // namespace zelvano
