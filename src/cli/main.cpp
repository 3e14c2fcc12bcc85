#include "teams_command.h"

int main(int argc, char** argv) { return zelvano::cli::RunTeamsCommand(argc, argv); }
