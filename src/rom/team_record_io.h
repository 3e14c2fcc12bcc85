#pragma once

#include <functional>
#include <string>

#include "rom_file.h"
#include "team_table.h"

namespace zelvano {

// The path of the ROM chosen last; empty until one is chosen. Used as it stands.
extern std::string RomFileName;

// The one file object through which the ROM is reached.
extern RomFileObject RomFile;

// Reads team `index`'s 20 bytes from RomFileName into TeamRecord.
void ReadTeamRecord(int index);

// Puts the team's values into the record; may throw to abandon the write.
using TeamRecordFill = std::function<void(TeamRecordBytes& record)>;

// Opens RomFileName for writing and moves to team `index`'s record, then runs `fill` on
// TeamRecord and writes the 20 bytes. Nothing is written when any step before the write fails.
void WriteTeamRecord(int index, const TeamRecordFill& fill);

}  // namespace zelvano
