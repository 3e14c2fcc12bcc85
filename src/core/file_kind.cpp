/*
 * Tells a file's kind from its first bytes and supplies the words a message uses for it.
 * KindOfHead tries the iNES signature, then the table of fixed signatures, then the formats that a
 * plain prefix cannot settle, and the first match wins. The other functions work from the
 * resulting FileKind alone, so a new kind needs a test in KindOfHead and a case in both switches.
 */
#include "core/file_kind.h"

#include <algorithm>
#include <array>

namespace zelvano {

namespace {

using Head = std::span<const std::uint8_t>;

// The size is compared first, so a head too short for the signature is a mismatch and is not read
// past its end. Signature characters are cast to unsigned bytes because char may be signed: "\x89"
// would otherwise compare as -119 against 137.
bool StartsWith(Head head, std::string_view signature, std::size_t at = 0) {
  return head.size() >= at + signature.size() &&
         std::equal(signature.begin(), signature.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// The caller must have checked that four bytes exist at `at`. Each byte is widened before its
// shift, so a high top byte does not land in the sign bit of an int.
std::uint32_t Little32(Head head, std::size_t at) {
  return static_cast<std::uint32_t>(head[at]) | static_cast<std::uint32_t>(head[at + 1]) << 8 |
         static_cast<std::uint32_t>(head[at + 2]) << 16 | static_cast<std::uint32_t>(head[at + 3]) << 24;
}

// "BM" alone starts too many things; a bitmap also has four zero bytes and a known header size.
bool IsBitmap(Head head) {
  // The header size read below ends at byte 17, hence 18 bytes. This is the farthest any test here
  // looks, well within kFileKindHeadSize.
  if (!StartsWith(head, "BM") || head.size() < 18 || Little32(head, 6) != 0) return false;
  // Bytes 28 00 00 00 here read as 40, which is accepted.
  const std::uint32_t info = Little32(head, 14);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
}

struct Signature {
  FileKind kind;
  // Built from sv literals, which count embedded zero bytes: Vcdiff's signature is four bytes
  // long, where a plain C string would end after three.
  std::string_view bytes;  // at the file's start
};

using namespace std::string_view_literals;

// Each at least four bytes long, or three with gzip's one compression method.
constexpr std::array kSignatures = {
    Signature{FileKind::Unif, "UNIF"sv},
    Signature{FileKind::FamicomDisk, "FDS\x1A"sv},
    Signature{FileKind::FamicomDisk, "\x01*NINTENDO-HVC*"sv},
    Signature{FileKind::Zip, "PK\x03\x04"sv},
    Signature{FileKind::Zip, "PK\x05\x06"sv},
    Signature{FileKind::Zip, "PK\x07\x08"sv},
    Signature{FileKind::SevenZip, "7z\xBC\xAF\x27\x1C"sv},
    Signature{FileKind::Rar, "Rar!\x1A\x07"sv},
    Signature{FileKind::Gzip, "\x1F\x8B\x08"sv},
    Signature{FileKind::Xz,
              "\xFD"
              "7zXZ\x00"sv},
    Signature{FileKind::Zstandard, "\x28\xB5\x2F\xFD"sv},
    Signature{FileKind::Ips, "PATCH"sv},
    Signature{FileKind::Bps, "BPS1"sv},
    Signature{FileKind::Ups, "UPS1"sv},
    Signature{FileKind::Vcdiff, "\xD6\xC3\xC4\x00"sv},
    Signature{FileKind::Ppf, "PPF10"sv},
    Signature{FileKind::Ppf, "PPF20"sv},
    Signature{FileKind::Ppf, "PPF30"sv},
    Signature{FileKind::Aps, "APS1"sv},
    Signature{FileKind::Png, "\x89PNG\r\n\x1A\n"sv},
    Signature{FileKind::Jpeg, "\xFF\xD8\xFF"sv},
    Signature{FileKind::Gif, "GIF87a"sv},
    Signature{FileKind::Gif, "GIF89a"sv},
    Signature{FileKind::Pdf, "%PDF-"sv},
};

}  // namespace

FileKind KindOfHead(Head head) {
  // Byte 7 exists only from a size of 8 on; a head of 4 to 7 bytes with the signature counts as
  // iNES. Bit 3 must be set and bit 2 clear, so 0x08 means NES 2.0 and 0x0C does not.
  if (StartsWith(head, "NES\x1A"sv)) {
    // NES 2.0 marks itself in bits 2 and 3 of byte 7; its signature is iNES's.
    return head.size() > 7 && (head[7] & 0x0C) == 0x08 ? FileKind::Nes20 : FileKind::Ines;
  }
  // No signature in the table is a prefix of another, so the order of the entries does not change
  // the answer.
  for (const Signature& signature : kSignatures)
    if (StartsWith(head, signature.bytes)) return signature.kind;
  // The fourth byte is bzip2's block size, a digit from 1 to 9: "BZh9" matches, "BZh0" does not.
  if (StartsWith(head, "BZh") && head.size() > 3 && head[3] >= '1' && head[3] <= '9') return FileKind::Bzip2;
  // RIFF also holds sound and video, so the format name at byte 8, after the four-byte length,
  // decides.
  if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8)) return FileKind::WebP;
  if (IsBitmap(head)) return FileKind::Bmp;
  return FileKind::Unknown;
}

bool HasInesSignature(FileKind kind) { return kind == FileKind::Ines || kind == FileKind::Nes20; }

// The views returned point at string literals and stay valid for the whole run. The switch has no
// default, which lets a compiler warn when a new kind lacks a case.
std::string_view KindDescription(FileKind kind) {
  switch (kind) {
    case FileKind::Unknown:
      return "a file of no kind known here";
    case FileKind::Ines:
      return "an iNES ROM";
    case FileKind::Nes20:
      return "an NES 2.0 ROM";
    case FileKind::Unif:
      return "a UNIF image";
    case FileKind::FamicomDisk:
      return "a Famicom Disk System image";
    case FileKind::Zip:
      return "a ZIP archive";
    case FileKind::SevenZip:
      return "a 7z archive";
    case FileKind::Rar:
      return "a RAR archive";
    case FileKind::Gzip:
      return "a gzip-compressed file";
    case FileKind::Bzip2:
      return "a bzip2-compressed file";
    case FileKind::Xz:
      return "an xz-compressed file";
    case FileKind::Zstandard:
      return "a Zstandard-compressed file";
    case FileKind::Ips:
      return "an IPS patch";
    case FileKind::Bps:
      return "a BPS patch";
    case FileKind::Ups:
      return "a UPS patch";
    case FileKind::Vcdiff:
      return "an xdelta (VCDIFF) patch";
    case FileKind::Ppf:
      return "a PPF patch";
    case FileKind::Aps:
      return "an APS patch";
    case FileKind::Png:
      return "a PNG image";
    case FileKind::Jpeg:
      return "a JPEG image";
    case FileKind::Gif:
      return "a GIF image";
    case FileKind::Bmp:
      return "a BMP image";
    case FileKind::WebP:
      return "a WebP image";
    case FileKind::Pdf:
      return "a PDF document";
  }
  // Reached only by a value that is none of the enumerators.
  return "a file of no kind known here";
}

std::string_view KindAdvice(FileKind kind) {
  switch (kind) {
    case FileKind::Unknown:
    case FileKind::Ines:
    case FileKind::Nes20:
      return "";
    case FileKind::Unif:
      return "convert it to an iNES .nes first";
    case FileKind::Zip:
    case FileKind::SevenZip:
    case FileKind::Rar:
      return "take the .nes out of it first";
    case FileKind::Gzip:
    case FileKind::Bzip2:
    case FileKind::Xz:
    case FileKind::Zstandard:
      return "decompress it first";
    case FileKind::Ips:
    case FileKind::Bps:
    case FileKind::Ups:
    case FileKind::Vcdiff:
    case FileKind::Ppf:
    case FileKind::Aps:
      return "apply it to the ROM it was made for, then open the result";
    case FileKind::FamicomDisk:
    case FileKind::Png:
    case FileKind::Jpeg:
    case FileKind::Gif:
    case FileKind::Bmp:
    case FileKind::WebP:
    case FileKind::Pdf:
      // These kinds hold nothing that can be turned into a ROM here, so they share the general
      // advice after the switch.
      break;
  }
  return "open the game's .nes file instead";
}

}  // namespace zelvano
