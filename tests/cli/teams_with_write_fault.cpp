// zelvano-teams handed the tests' faulty host, armed from the environment (ZELVANO_FAIL_WRITE and
// the others of faulty_host.h); for tests only.
#include "support/faulty_host.h"
#include "cli/program_start.h"

namespace {

int Start(int argc, zelvano::cli::NativeArgument** argv) {
  zelvano::testing::FaultyHost host;
  host.ArmFromEnvironment();
  return zelvano::cli::StartTeamsProgram(argc, argv, host);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Start(argc, argv); }
#else
int main(int argc, char** argv) { return Start(argc, argv); }
#endif
