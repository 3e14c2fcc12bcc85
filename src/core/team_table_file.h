#pragma once

// A ROM's five team records, reached by path: the one way every front end reads and writes them.
// It keeps no file open between calls; each call goes through RomFileObject's checked steps and
// closes its handle before it returns or fails.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/file_kind.h"
#include "core/rom_layout.h"
#include "host/host_file.h"
#include "core/team_table.h"

namespace zelvano {

// All five records, in table order.
using TeamTable = std::array<TeamRecordBytes, kTeamCount>;

// Puts the team's values into `record` (all zeros on entry); may throw to abandon the write.
using TeamRecordFill = std::function<void(TeamRecordBytes& record)>;

// What one look at a file tells: its size, its first bytes (what kind of file it is), where its
// header puts the records, and the records when it holds them all.
struct FileOpening {
  std::int64_t size = 0;
  std::vector<std::uint8_t> head;  // the first kFileKindHeadSize bytes, or all of a shorter file
  RomLayout layout = RomLayout::WithHeader;
  std::optional<TeamTable> table;  // empty when the file ends before the last record does
};

// The team records of the ROM at one path, in one layout. A value: copying it opens nothing.
class TeamTableFile {
public:
  // No ROM chosen yet: the path is empty.
  TeamTableFile() = default;

  // The ROM at `path` (absolute, or relative to the current folder at each call), reached through
  // `host`, which must outlive the value and its copies.
  explicit TeamTableFile(std::string path, RomLayout layout = RomLayout::WithHeader, Host& host = SystemHost());

  const std::string& path() const noexcept { return path_; }
  RomLayout layout() const noexcept { return layout_; }

  // The same file, its records read and written where `layout` puts them.
  TeamTableFile InLayout(RomLayout layout) const { return TeamTableFile(path_, layout, *host_); }

  // Team `index`'s 20 bytes, and nothing else of the file.
  TeamRecordBytes ReadTeam(int index) const;

  // Opens the file for writing and moves to team `index`'s record, then runs `fill`, then writes
  // the 20 bytes and closes. Nothing is written when any step before the write fails.
  void WriteTeam(int index, const TeamRecordFill& fill) const;

  // The five records, and nothing else of the file.
  TeamTable ReadTable() const;

  // The file's size, its first bytes and its five records, through one opening; the records are
  // read where the first bytes put them when read as `request` says (LayoutOfHead: after a trainer
  // the header declares). A file too short for a record is no failure here.
  FileOpening ReadOpening(LayoutRequest request) const;

  // The same, asked for as this file's layout says: as a dump without its header, or as usual.
  FileOpening ReadOpening() const;

  // Updates the records in place under the writers' lock: `edit` gets them as the file holds
  // them now and returns what they are to be; only the bytes that differ are written, then
  // flushed and read back. Throws RomIoError when the first write fails and nothing changed,
  // InPlaceError (busy, partly written and put back or not) otherwise.
  void UpdateTable(const std::function<TeamTable(const TeamTable&)>& edit) const;

private:
  std::string path_;
  RomLayout layout_ = RomLayout::WithHeader;
  Host* host_ = &SystemHost();
};

}  // namespace zelvano
