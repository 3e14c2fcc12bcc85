#include "team_table_file.h"

#include <vector>

#include "rom_file.h"

namespace zelvano {

namespace {

// Closes whatever the file object still holds when a step fails.
class Session {
public:
  explicit Session(const std::string& path) { file.Bind(path); }
  ~Session() { file.Abandon(); }
  RomFileObject file;
};

void WriteRecord(const std::string& path, int index, const TeamRecordBytes& record, RomLayout layout) {
  Session session(path);
  session.file.OpenForWrite();
  session.file.Seek(TeamOffset(index, layout));
  session.file.WriteExact(record);
  session.file.Close();
}

std::string RecordList(const std::vector<int>& indices) {
  std::string list;
  for (const int index : indices) {
    if (!list.empty()) list += ", ";
    list += kTeamNames[static_cast<std::size_t>(index)];
  }
  return list;
}

}  // namespace

std::int64_t TeamOffset(int index, RomLayout layout) {
  return TeamOffset(index) - (layout == RomLayout::Headerless ? kInesHeaderSize : 0);
}

bool HasInesSignature(const std::string& path) {
  Session session(path);
  session.file.OpenForRead();
  std::array<std::uint8_t, 4> signature{};
  try {
    session.file.ReadExact(signature);
  } catch (const RomIoError& error) {
    if (error.code() == RomIoError::kReadBeyondEnd) return false;
    throw;
  }
  session.file.Close();
  return signature == std::array<std::uint8_t, 4>{'N', 'E', 'S', 0x1A};
}

TeamTable ReadTeamTable(const std::string& path, RomLayout layout) {
  TeamTable table{};
  Session session(path);
  session.file.OpenForRead();
  for (int index = 0; index < kTeamCount; ++index) {
    session.file.Seek(TeamOffset(index, layout));
    session.file.ReadExact(table[static_cast<std::size_t>(index)]);
  }
  session.file.Close();
  return table;
}

void WriteTeamTableChanges(const std::string& path, const TeamTable& before, const TeamTable& after,
                           RomLayout layout) {
  std::vector<int> written;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    if (before[at] == after[at]) continue;
    try {
      WriteRecord(path, index, after[at], layout);
    } catch (const RomIoError& error) {
      if (written.empty()) throw;
      const std::string failure = std::string(error.what()) + " while writing " + std::string(kTeamNames[at]);
      try {
        for (const int done : written) WriteRecord(path, done, before[static_cast<std::size_t>(done)], layout);
      } catch (const RomIoError& restore) {
        throw TableWriteError(failure + "; putting back " + RecordList(written) + " failed too (" + restore.what() +
                              "): the ROM is partly written");
      }
      throw TableWriteError(failure + "; " + RecordList(written) + " put back as before: the ROM is unchanged");
    }
    written.push_back(index);
  }

  const TeamTable check = ReadTeamTable(path, layout);
  if (check != after) throw TableWriteError("the records read back differ from what was written");
}

}  // namespace zelvano
