#pragma once

#include <functional>

#include "host/host_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

// Runs `zelvano-teams` with UTF-8 arguments, every file call through `host`, and returns its exit
// status: 0 success, 1 failure, 2 usage error (diff: 0 same, 1 different, 2 trouble).
int RunTeamsCommand(int argc, const char* const* argv, Host& host);

// Hands `describe` the program's parser with every command declared, as RunTeamsCommand parses
// with it, so that what describes the program (its manual page) reads the same option tables.
void DescribeTeamsCommand(const std::function<void(const CLI::App&)>& describe);

}  // namespace zelvano::cli
