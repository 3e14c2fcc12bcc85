#pragma once

// The five team records of a ROM as values: read and written by path, for front ends that keep
// no process-wide state. Every step goes through RomFileObject's checked steps.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "team_table.h"

namespace zelvano {

// All five records, in table order.
using TeamTable = std::array<TeamRecordBytes, kTeamCount>;

// Where the records lie: at the table's offsets in a ROM with its 16-byte iNES header, or 16
// bytes earlier in a dump without one.
enum class RomLayout { WithHeader, Headerless };

inline constexpr std::int64_t kInesHeaderSize = 16;

// Team `index`'s record position in a file of `layout`.
std::int64_t TeamOffset(int index, RomLayout layout);

// True when the file at `path` starts with "NES" and 0x1A; a file shorter than that has none.
bool HasInesSignature(const std::string& path);

// Reads the five records of the file at `path`, and nothing else of it.
TeamTable ReadTeamTable(const std::string& path, RomLayout layout);

// Updates the records in place under the writers' lock: `edit` gets them as the file holds
// them now and returns what they are to be; only the bytes that differ are written, then flushed
// and read back. Throws RomIoError when the first write fails and nothing changed, InPlaceError
// (busy, partly written and put back or not) otherwise.
void UpdateTeamTable(const std::string& path, RomLayout layout, const std::function<TeamTable(const TeamTable&)>& edit);

}  // namespace zelvano
