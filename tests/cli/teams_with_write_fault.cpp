// zelvano-teams with the file layer's write fault armed from ZELVANO_FAIL_WRITE, for tests only.
#include <cstdlib>

#include "teams_command.h"
#include "write_fault.h"

int main(int argc, char** argv) {
  if (const char* ordinal = std::getenv("ZELVANO_FAIL_WRITE")) zelvano::FailWriteForTesting(std::atoi(ordinal));
  return zelvano::cli::RunTeamsCommand(argc, argv);
}
