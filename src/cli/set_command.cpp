/*
 * Turns four command-line words into a single edit and hands it to ChangeOptions for writing. The
 * words stay plain strings through parsing and are converted in RunOnRom.
 */
#include "set_command.h"

#include <CLI/CLI.hpp>

#include "data_error.h"
#include "shown_text.h"
#include "table_edit.h"
#include "vocabulary_text.h"

namespace zelvano::cli {

SetCommand::SetCommand(CLI::App& program)
    : RomCommand(program, "set", "Change one value: TEAM MEMBER STAT VALUE", RomUse::Write), change_(parser()) {
  parser().add_option("TEAM", team_, "A team's name or number")->required();
  parser().add_option("MEMBER", member_, MemberNumberText())->required();
  parser().add_option("STAT", stat_, StatKeyList("or"))->required();
  parser().add_option("VALUE", value_, ValueRangeText())->required();
  // A shell expands an unquoted $40, so the hexadecimal example is quoted as it must be typed.
  parser().footer("Examples:\n  zelvano-teams set game.nes " + TeamWord(0) +
                  " 1 hp 120\n  zelvano-teams set game.nes 3 5 " + StatKey(1) +
                  " '$40'\n  zelvano-teams set game.nes 3 5 " + StatKey(1) + " 0x40\n");
}

int SetCommand::RunOnRom(const EditingSession& session, StandardStream& out, Host& host) const {
  // Comes before the words are read, so a ROM refused here is reported ahead of a bad team or
  // stat.
  change_.RequireWritable(session.file(), host);
  const int team = ParseTeam(team_);
  const int member = ParseMember(member_);
  const int characteristic = FindCharacteristic(stat_);
  // FindCharacteristic returns -1 instead of throwing; unchecked, that -1 would enter the edit as
  // an index.
  if (characteristic < 0) throw DataError(Quoted(stat_) + " is not a stat (" + StatKeyList("or") + ")");
  const std::uint8_t value = ParseValue(value_);
  // For "3 5 speed 0x40" the edit is {2, 5, 1, 64}: teams count from 0, members from 1.
  change_.Write(session, {{team, member, characteristic, value}}, out, host);
  return 0;
}

}  // namespace zelvano::cli
