/*
 * Prints the opened ROM's team table as text, either the one team the TEAM argument resolves to or
 * every team in index order.
 */
#include "cli/show_command.h"

#include <CLI/CLI.hpp>

#include "cli/standard_stream.h"
#include "cli/table_edit.h"
#include "cli/table_view.h"

namespace zelvano::cli {

ShowCommand::ShowCommand(CLI::App& command)
    : RomCommand(command, "Print one team's records, or all five, as a table", RomUse::Read) {
  parser().add_option("TEAM", team_, "A team's name or number (all five when left out)");
}

int ShowCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream&, RomFiles&) const {
  const TeamTable table = session.TableAsOpened();
  if (!team_.empty()) {
    out.Write(ShowTeam(table, ParseTeam(team_)));
    return 0;
  }
  // The blank line goes before each team but the first, so the output neither begins nor ends with
  // one.
  for (int team = 0; team < kTeamCount; ++team) out.Write((team ? "\n" : "") + ShowTeam(table, team));
  return 0;
}

}  // namespace zelvano::cli
