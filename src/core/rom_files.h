#pragma once

// The files a command takes as ROMs, each read where it lies or, inside a ZIP archive or a gzip
// file, taken out into memory first: a host through which every step reads either alike, under
// the name messages give it ("game.zip:Game (J).nes"), and never writes one taken out.

#include <string>
#include <string_view>

#include "core/rom_archive.h"
#include "host/memory_files.h"

namespace zelvano {

class RomFiles : public MemoryFiles {
public:
  // Reaches every file through `host`, which must outlive it. `member` names the file to take out
  // of each archive (as shown), or is empty to tell the ROM by its content; `pickWayOut` is the
  // front end's way to choose among several ROMs.
  RomFiles(Host& host, std::string member, std::string pickWayOut)
      : MemoryFiles(host), member_(std::move(member)), pickWayOut_(std::move(pickWayOut)) {}

  // The name the ROM at `path` is read by through this host: `path` itself when the file is no
  // archive, else that of the ROM taken out of it (TakeRomOut's, whose errors it throws), whose
  // content must be as `layout` asks.
  std::string Taken(const std::string& path, LayoutRequest layout = LayoutRequest::Usual);

  // Where the ROM served as `name` was taken out of: the archive's name and the member's, as
  // shown; empty for a name that is a file of its own.
  struct Origin {
    std::string archive;
    std::string member;
  };
  Origin OriginOf(const std::string& name) const;

private:
  std::map<std::string, Origin> origins_;
  std::string member_;
  std::string pickWayOut_;
};

// The kind of the file at `path` when it is an archive a ROM is taken out of; Unknown otherwise.
FileKind ArchiveKindOf(const std::string& path, Host& host);

// Throws NotAdmittedError (ArchiveInPlaceText, with the front end's `wayOut`) when the file
// `name`, whose first bytes are `head`, is an archive, which a ROM written in place cannot be
// inside; nothing has been written.
void RefuseArchiveInPlace(std::string_view name, std::span<const std::uint8_t> head, std::string_view wayOut);

}  // namespace zelvano
