/*
 * Turns the path of a ROM into a name the RomFiles host can read. The file's first bytes decide: a
 * plain file keeps its path, while an archive's ROM is inflated, added as a memory file and noted
 * in origins_ for OriginOf.
 */
#include "core/rom_files.h"

#include "core/message_text.h"
#include "host/whole_file.h"

namespace zelvano {

FileKind ArchiveKindOf(const std::string& path, Host& host) {
  const FileKind kind = KindOfHead(OnFile(path, [&] { return ReadFileStart(path, kFileKindHeadSize, host); }));
  return IsRomArchive(kind) ? kind : FileKind::Unknown;
}

std::string RomFiles::Taken(const std::string& path, LayoutRequest layout) {
  const FileKind kind = ArchiveKindOf(path, inner());
  if (kind == FileKind::Unknown) return path;
  ArchivedRom rom = TakeRomOut(path, path, kind, {member_, layout}, pickWayOut_, inner());
  // Told from its archive as the archive is told from another file, so an output is never it.
  Add(rom.name, std::move(rom.bytes), inner().IdentityOf(path));
  origins_[rom.name] = {path, rom.member};
  return rom.name;
}

RomFiles::Origin RomFiles::OriginOf(const std::string& name) const {
  const auto origin = origins_.find(name);
  // A plain file never gets an entry in origins_, so its name gives an Origin with both strings
  // empty.
  return origin == origins_.end() ? Origin{} : origin->second;
}

void RefuseArchiveInPlace(std::string_view name, std::span<const std::uint8_t> head, std::string_view wayOut) {
  if (const FileKind kind = KindOfHead(head); IsRomArchive(kind))
    throw NotAdmittedError(ArchiveInPlaceText(name, KindDescription(kind), wayOut));
}

}  // namespace zelvano
