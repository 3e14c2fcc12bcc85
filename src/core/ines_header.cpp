#include "core/ines_header.h"

#include <algorithm>

namespace zelvano {

namespace {

// NES 2.0's size of a ROM area: its low byte and the high nibble in byte 9, counted in `unit`
// bytes, or, when the nibble is F, an exponent and a multiplier (2^E x (2M + 1) bytes).
std::uint64_t Nes20Size(std::uint8_t low, std::uint8_t high, std::uint64_t unit) {
  if (high != 0x0F) return (static_cast<std::uint64_t>(high) << 8 | low) * unit;
  const int exponent = low >> 2;
  const std::uint64_t multiplier = (low & 3u) * 2 + 1;
  // Past 2^40 bytes no ROM can be; the size is kept from wrapping.
  return exponent > 40 ? UINT64_MAX / 4 : (std::uint64_t{1} << exponent) * multiplier;
}

}  // namespace

std::uint64_t InesHeader::DeclaredFileSize() const {
  return 16 + (trainer ? static_cast<std::uint64_t>(kTrainerSize) : 0) + prgRomSize + chrRomSize;
}

InesHeader ReadInesHeader(std::span<const std::uint8_t, 16> h) {
  InesHeader header;
  header.nes20 = (h[7] & 0x0C) == 0x08;
  header.mirroring = (h[6] & 0x08)   ? Mirroring::FourScreen
                     : (h[6] & 0x01) ? Mirroring::Vertical
                                     : Mirroring::Horizontal;
  header.battery = (h[6] & 0x02) != 0;
  header.trainer = (h[6] & 0x04) != 0;
  if (header.nes20) {
    header.prgRomSize = Nes20Size(h[4], h[9] & 0x0F, 16384);
    header.chrRomSize = Nes20Size(h[5], h[9] >> 4, 8192);
    header.mapper = (h[6] >> 4) | (h[7] & 0xF0) | (h[8] & 0x0F) << 8;
    header.submapper = h[8] >> 4;
    header.console = static_cast<ConsoleType>(h[7] & 0x03);
    header.timing = static_cast<Timing>(h[12] & 0x03);
    return header;
  }
  header.prgRomSize = std::uint64_t{h[4]} * 16384;
  header.chrRomSize = std::uint64_t{h[5]} * 8192;
  header.console = (h[7] & 0x01) ? ConsoleType::VsSystem : (h[7] & 0x02) ? ConsoleType::PlayChoice10 : ConsoleType::Nes;
  // Bytes 12 to 15 are zero in every iNES header written since the format's early days; where
  // they are not, all of bytes 7 to 15 are taken for junk, as emulators take them.
  if (std::any_of(h.begin() + 12, h.end(), [](std::uint8_t b) { return b != 0; })) {
    std::array<std::uint8_t, 9> junk{};
    std::copy(h.begin() + 7, h.end(), junk.begin());
    header.junk = junk;
    header.mapper = h[6] >> 4;
    header.console = ConsoleType::Nes;
  } else {
    header.mapper = (h[6] >> 4) | (h[7] & 0xF0);
  }
  return header;
}

}  // namespace zelvano
