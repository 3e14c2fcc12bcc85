#pragma once

#include <stdexcept>
#include <string>

namespace zelvano::cli {

// Input the command cannot use (a bad file, team, member, stat or value); exit status 1.
class DataError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelvano::cli
