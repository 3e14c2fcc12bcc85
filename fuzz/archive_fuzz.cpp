// The input, served from memory as a ZIP archive or a gzip file, either gives a ROM no larger
// than the limit, or is refused with ArchiveError; nothing else escapes, and nothing is allocated
// past the limit. The input's last byte picks the way the ROM is chosen.
#include <cstdint>
#include <cstdlib>

#include "core/rom_archive.h"
#include "host/memory_files.h"

namespace {

// Small enough that a bomb costs little time per run, as the real limit bounds it.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelvano::MemoryFiles files(zelvano::SystemHost());
  files.Add("input", std::vector<std::uint8_t>(data, data + size), std::nullopt);
  const std::uint8_t how = size > 0 ? data[size - 1] : 0;
  zelvano::MemberChoice choice;
  if (how & 1) choice.layout = zelvano::LayoutRequest::Headerless;
  if (how & 2) choice.name = "Game.nes";
  for (const zelvano::FileKind kind : {zelvano::FileKind::Zip, zelvano::FileKind::Gzip}) {
    try {
      const zelvano::ArchivedRom rom = zelvano::TakeRomOut("input", "input", kind, choice, "pick one", files, kLimit);
      if (rom.bytes.size() > kLimit || rom.name != "input:" + rom.member) std::abort();
    } catch (const zelvano::ArchiveError&) {}
  }
  return 0;
}
