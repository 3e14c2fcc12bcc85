#pragma once

#include <stdexcept>

namespace zelvano::cli {

// A command line the program cannot act on (a format no name tells, say); exit status 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelvano::cli
