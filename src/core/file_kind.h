#pragma once

// What a file is, told from its first bytes: an iNES ROM, or one of the files people open by
// mistake instead of one (an archive, a patch, a picture). Only signatures long or structured
// enough that a dump without its header does not start with them by chance are told apart.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zelvano {

enum class FileKind {
  Unknown,  // none of the signatures below: a dump without its header looks like this
  Ines,
  Nes20,
  Unif,
  FamicomDisk,
  Zip,
  SevenZip,
  Rar,
  Gzip,
  Bzip2,
  Xz,
  Zstandard,
  Ips,
  Bps,
  Ups,
  Vcdiff,
  Ppf,
  Aps,
  Png,
  Jpeg,
  Gif,
  Bmp,
  WebP,
  Pdf,
};

// How many first bytes KindOfHead looks at; a shorter head is a shorter file.
inline constexpr std::size_t kFileKindHeadSize = 32;

// The kind `head`, a file's first bytes (all of them when the file is shorter), says.
FileKind KindOfHead(std::span<const std::uint8_t> head);

// True for the kinds that carry the iNES signature ("NES" and 0x1A): iNES and NES 2.0 headers.
bool HasInesSignature(FileKind kind);

// The kind as a sentence names it: "an iNES ROM", "a ZIP archive", "an xdelta (VCDIFF) patch".
std::string_view KindDescription(FileKind kind);

// What to do with a file of the kind instead of opening it as a ROM: "take the .nes out of it
// first"; empty for the kinds that are opened (iNES, NES 2.0) and for Unknown.
std::string_view KindAdvice(FileKind kind);

}  // namespace zelvano
