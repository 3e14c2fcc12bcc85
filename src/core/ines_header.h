#pragma once

// The 16-byte iNES header (NES 2.0 is its second version), read into its fields, as a patch's
// readme or a dump database quotes them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/rom_layout.h"

namespace zelvano {

enum class Mirroring { Horizontal, Vertical, FourScreen };
enum class ConsoleType { Nes, VsSystem, PlayChoice10, Extended };
enum class Timing { Ntsc, Pal, MultipleRegion, Dendy };

struct InesHeader {
  bool nes20 = false;
  std::uint64_t prgRomSize = 0;  // bytes
  std::uint64_t chrRomSize = 0;  // bytes; 0: the cartridge has CHR RAM
  int mapper = 0;
  std::optional<int> submapper;  // NES 2.0 only
  Mirroring mirroring = Mirroring::Horizontal;
  bool battery = false;
  bool trainer = false;
  ConsoleType console = ConsoleType::Nes;
  std::optional<Timing> timing;  // NES 2.0 only
  // Bytes 7 to 15 of an iNES header that should be zero and are not: old dumpers wrote their
  // names there ("DiskDude!"), which also spoils the mapper's high four bits in byte 7, so the
  // mapper is read from byte 6 alone.
  std::optional<std::array<std::uint8_t, 9>> junk;

  // The file's size the header declares: the header, the trainer, PRG ROM and CHR ROM.
  std::uint64_t DeclaredFileSize() const;
};

// The header at the start of `header` (16 bytes, beginning with the iNES signature).
InesHeader ReadInesHeader(std::span<const std::uint8_t, 16> header);

}  // namespace zelvano
