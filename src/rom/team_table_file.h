#pragma once

// The five team records of a ROM as values: read and written by path, for front ends that keep
// no process-wide state. Every step goes through RomFileObject's checked steps.

#include <array>
#include <cstdint>
#include <stdexcept>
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

// A write of several records that failed part way; what() says which record failed, why, and
// whether the records written before it were put back.
class TableWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes, in place, each record of `after` that differs from `before` (the file's records as
// just read), then reads them back and compares. When a write fails after others succeeded,
// those are written back as `before` has them, so the file ends fully updated or as it was.
// Throws RomIoError when the first write fails, TableWriteError otherwise.
void WriteTeamTableChanges(const std::string& path, const TeamTable& before, const TeamTable& after,
                           RomLayout layout);

}  // namespace zelvano
