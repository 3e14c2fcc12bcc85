#include "team_table_file.h"

#include <vector>

#include "in_place_write.h"
#include "rom_file.h"

namespace zelvano {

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

void WriteTeamTableChanges(const std::string& path, const TeamTable& before, const TeamTable& after,
                           RomLayout layout) {
  std::vector<ByteRegion> regions;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    if (before[at] == after[at]) continue;
    regions.push_back({TeamOffset(index, layout), ByteString(before[at].begin(), before[at].end()),
                       ByteString(after[at].begin(), after[at].end()), std::string(kTeamNames[at])});
  }
  try {
    WriteRegionsInPlace(path, regions);
  } catch (const PartialWriteError& error) {
    throw TableWriteError(error.what());
  }
  if (ReadTeamTable(path, layout) != after) throw TableWriteError("the records read back differ from what was written");
}

}  // namespace zelvano
