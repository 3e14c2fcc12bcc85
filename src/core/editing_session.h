#pragma once

// One editing session over one ROM: the one way the window, the command line and the page take a
// file, show a team, save it and tell what changed. The rules live here once; a front end says
// only which admission and which conversion rule it works under.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rom_admission.h"
#include "core/team_table.h"
#include "core/team_table_file.h"
#include "core/value_change.h"
#include "core/value_conversion.h"
#include "core/value_edit.h"

namespace zelvano {

// What a file must be to be taken as the ROM.
enum class Admission {
  AnyFile,        // anything: read at the layout's offsets (the window, the command line's --force)
  InesSignature,  // rom_admission.h's rule: an iNES ROM, its records after the trainer its header
                  // declares, or a dump without its header when the layout says so; never another
                  // kind of file (the command line)
  RomImage,       // InesSignature, and no larger than kMaxRomSize (the page)
};

// A record as it was before an update, where it lies in the file: what an undo patch puts back.
struct PlacedRecord {
  std::int64_t offset;
  TeamRecordBytes bytes;
};

// The records under the lock before an update, what they are to be, and the values that differ.
struct TableUpdate {
  TeamTable before{};
  TeamTable after{};
  std::vector<ValueChange> changes;
};

class EditingSession {
public:
  // No ROM yet: the file's path is empty and no team is shown.
  EditingSession() = default;

  // Takes `file` under `admission`. AnyFile touches no file; the others look at it once, from then
  // on reach its records where the admitted layout puts them (file().layout(): after a trainer the
  // header declares), keep them as opened when it holds them all, and throw NotAdmittedError with the rule's text
  // (naming the file `name`, or its path when empty; the ways out are the front end's), or the
  // size limit's own RomSizeError for a file too large.
  EditingSession(TeamTableFile file, Admission admission, const LayoutWayOut& wayOut = {},
                 const std::string& name = {});

  // Goes on, a call later, with the ROM `file` taken before: `shownTeam` is the team whose values
  // are shown from it, `asOpened` its records as they were when it was taken (read when asked
  // for, when not given).
  static EditingSession Resumed(TeamTableFile file, std::optional<int> shownTeam,
                                std::optional<TeamTable> asOpened = std::nullopt);

  const TeamTableFile& file() const noexcept { return file_; }

  // The team the values shown were read from, if they were read from this file.
  std::optional<int> shownTeam() const noexcept { return shownTeam_; }

  // Reads team `team`'s record to be shown. While it reads, and after it fails, no team is shown.
  TeamRecordBytes ShowTeam(int team);

  // Writes `texts` into team `team`'s record by `rule`, in place. Refused with "Nothing saved:
  // ..." when the values shown were not read from that team of this file; a text the rule refuses
  // stops it after the file is open and before anything is written. Returns the bytes written.
  TeamRecordBytes SaveTeam(int team, const TeamRecordTexts& texts, ConversionRule rule) const;

  // The records as the file held them when it was taken; read now when the admission did not.
  TeamTable TableAsOpened() const;

  // The values that differ from the records as opened to the file's records now.
  std::vector<ValueChange> Changes() const;

  // What `edit` would change in the records as opened; writes nothing.
  TableUpdate Preview(const TableEdit& edit) const;

  // Puts `edit` into the records in place under the writers' lock, from the records as the file
  // holds them once locked. `beforeWrite` sees the update first when anything changes and may
  // throw to write nothing; only the bytes that differ are written. Throws as UpdateTable does.
  TableUpdate Update(const TableEdit& edit, const std::function<void(const TableUpdate&)>& beforeWrite) const;

  // The records an update changes, as they were and where they lie: what puts it back.
  std::vector<PlacedRecord> RecordsToPutBack(const TableUpdate& update) const;

private:
  TeamTableFile file_;
  std::optional<TeamTable> asOpened_;
  std::optional<int> shownTeam_;
};

}  // namespace zelvano
