/*
 * Reads and edits the team records of a ROM named by path. The layout-aware TeamOffset places each
 * record for both reading and updating. An update reads all records, lets the caller edit a copy,
 * and hands only the differing runs to InPlaceFile.
 */
#include "team_table_file.h"

#include <vector>

#include "in_place_write.h"
#include "rom_file.h"

namespace zelvano {

// Team 0 at $1ac85 lies at $1ac75 in a headerless file.
std::int64_t TeamOffset(int index, RomLayout layout) {
  return TeamOffset(index) - (layout == RomLayout::Headerless ? kInesHeaderSize : 0);
}

bool HasInesSignature(const std::string& path) {
  RomFileObject file;  // drops its handle whatever step fails
  file.Bind(path);
  file.OpenForRead();
  std::array<std::uint8_t, 4> signature{};
  try {
    file.ReadExact(signature);
  } catch (const RomIoError& error) {
    // Only running out of bytes means "no signature"; other failures still reach the caller.
    if (error.code() == RomIoError::kReadBeyondEnd) return false;
    throw;
  }
  file.Close();
  return signature == std::array<std::uint8_t, 4>{'N', 'E', 'S', 0x1A};
}

TeamTable ReadTeamTable(const std::string& path, RomLayout layout) {
  TeamTable table{};
  RomFileObject file;  // drops its handle whatever step fails
  file.Bind(path);
  file.OpenForRead();
  for (int index = 0; index < kTeamCount; ++index) {
    file.Seek(TeamOffset(index, layout));
    file.ReadExact(table[static_cast<std::size_t>(index)]);
  }
  file.Close();
  return table;
}

void UpdateTeamTable(const std::string& path, RomLayout layout, const std::function<TeamTable(const TeamTable&)>& edit) {
  InPlaceFile file(path);
  TeamTable before{};
  for (int index = 0; index < kTeamCount; ++index)
    file.ReadAt(TeamOffset(index, layout), before[static_cast<std::size_t>(index)]);
  // If `edit` throws, no region has been written yet.
  const TeamTable after = edit(before);
  std::vector<ByteRegion> regions;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    const ByteString was(before[at].begin(), before[at].end());
    // Comparing record by record keeps a run from crossing into the next team, so each can carry
    // one team's name.
    for (ByteRegion& run : DifferingRegions(was, ByteString(after[at].begin(), after[at].end()))) {
      // Runs count from the record's start: a change at byte 3 of team 0 with a header moves from
      // 3 to $1ac88.
      run.offset += TeamOffset(index, layout);
      run.name = kTeamNames[at];
      regions.push_back(std::move(run));
    }
  }
  file.WriteRegions(regions);
}

}  // namespace zelvano
