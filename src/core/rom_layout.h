#pragma once

// Where the team records lie in a file, given its header: the one rule every front end that reads
// a ROM's header follows (the window keeps the table's own offsets whatever the file holds).

#include <cstdint>
#include <span>

namespace zelvano {

// Where the records lie: at the table's offsets in a ROM with its 16-byte iNES header, 16 bytes
// earlier in a dump without one, or 512 bytes later in a ROM whose header says a trainer follows
// it (the trainer's bytes come before the game's data).
enum class RomLayout { WithHeader, Headerless, WithTrainer };

inline constexpr std::int64_t kInesHeaderSize = 16;
inline constexpr std::int64_t kTrainerSize = 512;

// What the user asked for: the usual file with its iNES header, a dump without one, or the usual
// offsets whatever the file is.
enum class LayoutRequest { Usual, Headerless, Forced };

// Team `index`'s record position in a file of `layout`.
std::int64_t TeamOffset(int index, RomLayout layout);

// True for the layouts of a file that starts with its 16-byte iNES header (with a trainer or not).
bool HasInesHeader(RomLayout layout);

// True when `head`, a file's first bytes, is an iNES (or NES 2.0) header whose flags say a
// 512-byte trainer follows it: bit 2 of byte 6.
bool DeclaresTrainer(std::span<const std::uint8_t> head);

// Where the records lie in the file whose first bytes are `head`, read as `request` says: 16 bytes
// earlier for a dump without its header, at the table's offsets when forced, and otherwise after
// the header and the trainer it declares (at the table's offsets in a file that declares none).
RomLayout LayoutOfHead(std::span<const std::uint8_t> head, LayoutRequest request = LayoutRequest::Usual);

}  // namespace zelvano
