// zelvano-teams, its own main and all, on the faulty host, armed from the environment before main
// runs (ZELVANO_FAIL_WRITE and the others of faulty_host.h); for tests only.
#include "faulty_host.h"

namespace {

const bool armed = [] {
  zelvano::testing::ArmHostFaultsFromEnvironment();
  return true;
}();

}  // namespace
