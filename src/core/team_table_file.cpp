/*
 * Moves team records between a ROM and memory. The reads and WriteTeam each bind a fresh
 * RomFileObject to the path, open it, seek and transfer whole records. UpdateTable goes through an
 * InPlaceFile instead and hands over only the runs of bytes that changed. Positions follow
 * layout_, except in ReadOpening, which uses the layout it finds from the file's head.
 */
#include "core/team_table_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/in_place_write.h"
#include "host/rom_file.h"

namespace zelvano {

TeamTableFile::TeamTableFile(std::string path, RomLayout layout, Host& host)
    : path_(std::move(path)), layout_(layout), host_(&host) {}

TeamRecordBytes TeamTableFile::ReadTeam(int index) const {
  TeamRecordBytes record{};
  RomFileObject file(*host_);  // drops its handle whatever step fails
  file.Bind(path_);
  file.OpenForRead();
  file.Seek(TeamOffset(index, layout_));
  file.ReadExact(record);
  file.Close();
  return record;
}

void TeamTableFile::WriteTeam(int index, const TeamRecordFill& fill) const {
  TeamRecordBytes record{};
  RomFileObject file(*host_);  // drops its handle whatever step fails, so nothing is written after one
  file.Bind(path_);
  file.OpenForWrite();
  file.Seek(TeamOffset(index, layout_));
  // Runs only once the file is open and positioned, so a failure there is reported before fill is
  // asked for anything.
  fill(record);
  file.WriteExact(record);
  file.Close();
}

TeamTable TeamTableFile::ReadTable() const {
  TeamTable table{};
  RomFileObject file(*host_);  // drops its handle whatever step fails
  file.Bind(path_);
  file.OpenForRead();
  for (int index = 0; index < kTeamCount; ++index) {
    file.Seek(TeamOffset(index, layout_));
    file.ReadExact(table[static_cast<std::size_t>(index)]);
  }
  file.Close();
  return table;
}

FileOpening TeamTableFile::ReadOpening() const {
  // WithTrainer also maps to Usual: the trainer is looked for again in the header, not assumed
  // from layout_.
  return ReadOpening(layout_ == RomLayout::Headerless ? LayoutRequest::Headerless : LayoutRequest::Usual);
}

FileOpening TeamTableFile::ReadOpening(LayoutRequest request) const {
  FileOpening opening;
  RomFileObject file(*host_);  // drops its handle whatever step fails
  file.Bind(path_);
  file.OpenForRead();
  opening.size = file.Size();
  // The size of head decides how much the exact read below asks for, so it is cut to the file's
  // length.
  opening.head.resize(
      static_cast<std::size_t>(std::min<std::int64_t>(opening.size, static_cast<std::int64_t>(kFileKindHeadSize))));
  file.ReadExact(opening.head);
  opening.layout = LayoutOfHead(opening.head, request);
  // In the usual layout the last record ends at 109781 + 20 = 109801, so a file of that size gets
  // a table and one a byte shorter does not.
  bool holdsTable = true;
  for (int index = 0; index < kTeamCount; ++index)
    holdsTable = holdsTable && TeamOffset(index, opening.layout) + kTeamRecordSize <= opening.size;
  if (holdsTable) {
    TeamTable table{};
    for (int index = 0; index < kTeamCount; ++index) {
      file.Seek(TeamOffset(index, opening.layout));
      file.ReadExact(table[static_cast<std::size_t>(index)]);
    }
    opening.table = table;
  }
  file.Close();
  return opening;
}

void TeamTableFile::UpdateTable(const std::function<TeamTable(const TeamTable&)>& edit) const {
  InPlaceFile file(path_, *host_);
  TeamTable before{};
  for (int index = 0; index < kTeamCount; ++index)
    file.ReadAt(TeamOffset(index, layout_), before[static_cast<std::size_t>(index)]);
  // A throw from edit leaves the function before WriteRegions is reached.
  const TeamTable after = edit(before);
  std::vector<ByteRegion> regions;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    const ByteString was(before[at].begin(), before[at].end());
    // Records are compared one at a time, so a run never spans two teams, though their bytes
    // adjoin, and can carry one team's name.
    for (ByteRegion& run : DifferingRegions(was, ByteString(after[at].begin(), after[at].end()))) {
      // Turns an offset within the record into one within the file: byte 4 of team 1 in the usual
      // layout is 109721 + 4 = 109725.
      run.offset += TeamOffset(index, layout_);
      run.name = kTeamNames[at];
      regions.push_back(std::move(run));
    }
  }
  file.WriteRegions(regions);
}

}  // namespace zelvano
