// zelvano-teams, its own main and all, with the file layer's write fault armed from
// ZELVANO_FAIL_WRITE before main runs; for tests only.
#include <cstdlib>

#include "write_fault.h"

namespace {

const bool armed = [] {
  const char* ordinal = std::getenv("ZELVANO_FAIL_WRITE");
  if (ordinal) zelvano::FailWriteForTesting(std::atoi(ordinal));
  return ordinal != nullptr;
}();

}  // namespace
