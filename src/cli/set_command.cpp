/*
 * Changes a single record value: the base class admits the ROM, the four words are parsed into one
 * table edit, and ChangeOptions prints and writes it.
 */
#include "cli/set_command.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "cli/shown_text.h"
#include "cli/table_edit.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

SetCommand::SetCommand(CLI::App& command)
    : RomCommand(command, "Change one value: TEAM MEMBER STAT VALUE", RomUse::Write), change_(parser(), overwrite()) {
  // Positionals fill in the order declared, after the ROM that the base constructor declared.
  parser().add_option("TEAM", team_, "A team's name or number")->required();
  parser().add_option("MEMBER", member_, MemberNumberText())->required();
  parser().add_option("STAT", stat_, StatKeyList("or"))->required();
  parser().add_option("VALUE", value_, ValueRangeText())->required();
}

int SetCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream&, RomFiles& host) const {
  change_.RequireWritable(Inputs(), host);
  const int team = ParseTeam(team_);
  const int member = ParseMember(member_);
  const int characteristic = FindCharacteristic(stat_);
  if (characteristic < 0) throw DataError(Quoted(stat_) + " is not a stat (" + StatKeyList("or") + ")");
  const std::uint8_t value = ParseValue(value_);
  // A value equal to the stored one writes nothing and still ends with status 0, as a dry run
  // does.
  change_.Write(session, {{team, member, characteristic, value}}, out, host);
  return 0;
}

}  // namespace zelvano::cli
