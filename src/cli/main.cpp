// zelvano-teams on the system's own host.
#include "cli/program_start.h"

#ifdef _WIN32
// wmain: Windows hands over the arguments as UTF-16, so any file name survives.
int wmain(int argc, wchar_t** argv) { return zelvano::cli::StartTeamsProgram(argc, argv, zelvano::SystemHost()); }
#else
int main(int argc, char** argv) { return zelvano::cli::StartTeamsProgram(argc, argv, zelvano::SystemHost()); }
#endif
