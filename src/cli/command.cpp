#include "command.h"

#include <CLI/CLI.hpp>

namespace zelvano::cli {

Command::Command(CLI::App& program, const std::string& name, const std::string& description)
    : parser_(program.add_subcommand(name, description)) {}

bool Command::Chosen() const { return parser_->parsed(); }

}  // namespace zelvano::cli
