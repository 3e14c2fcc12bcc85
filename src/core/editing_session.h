#pragma once

// One editing session over one ROM: the one way the window, the command line and the page take a
// file, show a team, save it and tell what changed. The rules live here once; a front end says
// only which admission and which conversion rule it works under, and keeps one session for as
// long as it works on the file: the window one for each ROM it loads, the command line one for
// each ROM a run names, the page's worker one for as long as it lives.
//
// There are two ways to write, for two kinds of front end. SaveTeam writes one team's whole
// record from the texts its fields hold, into the team they were read from: the window's and the
// page's save, where the file is the user's open document and the last save wins. Update puts a
// table edit under the writers' lock, from the records as the file holds them once locked, and
// writes only the bytes that differ, flushed, read back and put back on failure: the command
// line's, where another run may be at the same file and a script wants all of an edit or none.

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

// What a save wrote into a team's record, and whether that changed it.
struct SavedRecord {
  TeamRecordBytes written;
  bool changed;  // the bytes written differ from the record as the session last read or wrote it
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

  // Takes `file` under `admission`. AnyFile touches no file; the others look at it once
  // (ReadOpening) and are then taken as the next constructor takes them.
  EditingSession(TeamTableFile file, Admission admission, const LayoutWayOut& wayOut = {},
                 const std::string& name = {});

  // Takes `file` under `admission` by what one look at it told, `opening`: of the file itself, or
  // of the file as it was when first taken, for a session rebuilt where the one that took it is
  // gone. Touches no file. From then on an admitted file's records are reached where the opening
  // found them (file().layout(): after a trainer the header declares; under AnyFile, where `file`
  // says), the opening's records are kept as the records
  // as opened, and a refusal throws NotAdmittedError with the rule's text (naming the file `name`,
  // or its path when empty; the ways out are the front end's), or the size limit's own
  // RomSizeError for a file too large.
  EditingSession(TeamTableFile file, FileOpening opening, Admission admission, const LayoutWayOut& wayOut = {},
                 const std::string& name = {});

  const TeamTableFile& file() const noexcept { return file_; }

  // The team the values shown were read from, if they were read from this file.
  std::optional<int> shownTeam() const noexcept;

  // Reads team `team`'s record to be shown. While it reads, and after it fails, no team is shown.
  TeamRecordBytes ShowTeam(int team);

  // Writes `texts` into team `team`'s record by `rule`, in place. Refused with "Nothing saved:
  // ..." when the values shown were not read from that team of this file; a text the rule refuses
  // stops it after the file is open and before anything is written.
  SavedRecord SaveTeam(int team, const TeamRecordTexts& texts, ConversionRule rule);

  // The records as the file held them when it was taken, from the look that took it (a file that
  // ended before its last record fails as reading them would have), or read now by a session that
  // took it without a look.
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
  // A team's record as last read or written, so that a save tells whether it changed anything.
  struct ShownRecord {
    int team;
    TeamRecordBytes record;
  };

  // Admits the file by `opening` and keeps its records as opened.
  void Take(FileOpening opening, Admission admission, const LayoutWayOut& wayOut, const std::string& name);

  TeamTableFile file_;
  bool looked_ = false;  // the file was looked at when it was taken
  std::optional<TeamTable> asOpened_;
  std::optional<ShownRecord> shown_;
};

}  // namespace zelvano
