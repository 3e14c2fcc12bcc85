#pragma once

// How zelvano-teams starts on each system, whichever host it is handed: Windows passes the
// arguments as UTF-16 and opens the standard streams in text mode.

#include "host/host_file.h"

namespace zelvano::cli {

#ifdef _WIN32
using NativeArgument = wchar_t;
#else
using NativeArgument = char;
#endif

// Runs zelvano-teams on the arguments main() received, as RunTeamsCommand does.
int StartTeamsProgram(int argc, NativeArgument** argv, Host& host);

}  // namespace zelvano::cli
