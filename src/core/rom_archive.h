#pragma once

// A ROM kept inside a ZIP archive (entries stored or deflated, ZIP64 too) or a gzip file, taken
// out whole into memory and checked before any work is done on it: zlib inflates, minizip reads
// the ZIP's directory. Nothing is ever written to the disk. The one ROM an archive holds is told
// by its content, not its name; a damaged or hostile archive is refused in time and memory
// bounded by the ROM size limit and the counts below.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_kind.h"
#include "core/rom_admission.h"
#include "core/rom_size_limit.h"
#include "host/host_file.h"

namespace zelvano {

// The most files a ZIP archive may list, and the longest name one may have, in bytes: far more
// than any set of ROMs, and a bound on the time and memory its directory costs.
inline constexpr std::uint64_t kMaxArchiveFiles = 100'000;
inline constexpr std::size_t kMaxArchiveName = 4096;

// True for the kinds a ROM is taken out of: ZIP archives and gzip files. (7z and RAR stay named
// as what they are.)
bool IsRomArchive(FileKind kind);

// Which file of an archive is the ROM.
struct MemberChoice {
  // The file's name as messages show it (EscapedText); empty to tell the ROM by its content.
  std::string name;
  // What the content must be: a file with the iNES signature, or for Headerless a dump, which has
  // no signature at all and is long enough to hold the team table.
  LayoutRequest layout = LayoutRequest::Usual;
};

// An archive that is not taken: damaged, hostile, holding no ROM or more than one. what() is the
// message, without its final period.
class ArchiveError : public NotAdmittedError {
public:
  using NotAdmittedError::NotAdmittedError;
};

// An archive that holds several ROMs, none of them chosen; names() are theirs as shown, in the
// archive's order, for the user to choose from.
class SeveralRomsError : public ArchiveError {
public:
  SeveralRomsError(FileMessage message, std::vector<std::string> names)
      : ArchiveError(std::move(message)), names_(std::move(names)) {}
  const std::vector<std::string>& names() const noexcept { return names_; }

private:
  std::vector<std::string> names_;
};

// The ROM taken out of an archive.
struct ArchivedRom {
  std::string member;  // its name inside the archive, as shown: "Game (J).nes"
  std::string name;    // as messages name it: "game.zip:Game (J).nes"
  std::vector<std::uint8_t> bytes;
};

// Takes the ROM out of the archive at `path`, a file of `kind` (IsRomArchive), reached through
// `host`; `shown` names the archive in messages. `pickWayOut` is the front end's way to choose
// among several ROMs ("--member NAME picks one"). Every byte of the ROM is inflated and checked
// against its CRC-32 and its size before this returns, and inflating stops past `limit` bytes.
// Throws ArchiveError (SeveralRomsError among them) for an archive that is not taken, and the
// host's RomIoError for a file step that fails.
ArchivedRom TakeRomOut(const std::string& path, std::string_view shown, FileKind kind, const MemberChoice& choice,
                       std::string_view pickWayOut, Host& host, std::uint64_t limit = kMaxRomSize);

// The name a ROM taken out of an archive is saved under on its own: the member's `member` (as
// shown) without its folders, ending in .nes ("Game (J).nes" for "roms/Game (J).nes", "game.nes"
// for "game.bin").
std::string RomFileNameOfMember(std::string_view member);

}  // namespace zelvano
