#pragma once

#include "host_file.h"

namespace zelvano::cli {

// Runs `zelvano-teams` with UTF-8 arguments, every file call through `host`, and returns its exit
// status: 0 success, 1 failure, 2 usage error (diff: 0 same, 1 different, 2 trouble).
int RunTeamsCommand(int argc, const char* const* argv, Host& host);

}  // namespace zelvano::cli
