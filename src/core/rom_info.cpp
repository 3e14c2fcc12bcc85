#include "core/rom_info.h"

#include <array>
#include <cstdio>

#include "core/crc32.h"
#include "core/hex.h"
#include "core/md5.h"
#include "core/message_text.h"
#include "core/sha1.h"
#include "host/escaped_text.h"
#include "host/rom_file.h"

namespace zelvano {

namespace {

// A size as dump lists give it: "131,072 bytes (128 KiB)".
std::string SizeText(std::uint64_t bytes) {
  std::string text = GroupedNumber(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes >= 1024 && bytes % 1024 == 0) text += " (" + GroupedNumber(bytes / 1024) + " KiB)";
  return text;
}

// The boards the most dumps are of, by their mapper number.
std::string MapperText(const InesHeader& header) {
  static constexpr std::array<std::pair<int, const char*>, 13> kBoards = {{{0, "NROM"},
                                                                           {1, "MMC1"},
                                                                           {2, "UxROM"},
                                                                           {3, "CNROM"},
                                                                           {4, "MMC3"},
                                                                           {5, "MMC5"},
                                                                           {7, "AxROM"},
                                                                           {9, "MMC2"},
                                                                           {10, "MMC4"},
                                                                           {11, "Color Dreams"},
                                                                           {66, "GxROM"},
                                                                           {69, "FME-7"},
                                                                           {71, "Camerica"}}};
  std::string text = std::to_string(header.mapper);
  for (const auto& [number, board] : kBoards)
    if (number == header.mapper) text += std::string(" (") + board + ")";
  if (header.submapper) text += ", submapper " + std::to_string(*header.submapper);
  return text;
}

std::string SizeAgainstHeader(const RomInfo& info) {
  if (!info.header) return SizeText(info.size);
  const std::uint64_t declared = info.header->DeclaredFileSize();
  if (info.size == declared) return SizeText(info.size) + ", as the header declares";
  const std::uint64_t off = info.size > declared ? info.size - declared : declared - info.size;
  return SizeText(info.size) + ": " + GroupedNumber(off) + (off == 1 ? " byte " : " bytes ") +
         (info.size > declared ? "more" : "fewer") + " than the header declares (" + GroupedNumber(declared) + ")";
}

}  // namespace

FileSums SumsOfFile(const std::string& path, std::int64_t from, Host& host) {
  RomFileObject file(host);
  file.Bind(path);
  file.OpenForRead();
  const std::int64_t size = file.Size();
  std::vector<std::uint8_t> piece(std::size_t{1} << 16);
  std::uint32_t crc = 0;
  Md5 md5;
  Sha1 sha1;
  FileSums sums;
  for (std::int64_t at = std::min(from, size); at < size;) {
    const auto count =
        static_cast<std::size_t>(std::min<std::int64_t>(size - at, static_cast<std::int64_t>(piece.size())));
    const std::span<std::uint8_t> read(piece.data(), count);
    file.Seek(at);
    file.ReadExact(read);
    crc = Crc32(read, crc);
    md5.Update(read);
    sha1.Update(read);
    at += static_cast<std::int64_t>(count);
    sums.size += count;
  }
  file.Close();
  sums.crc32 = CrcText(crc);
  sums.md5 = Md5Hex(md5.Digest());
  sums.sha1 = Sha1Hex(sha1.Digest());
  return sums;
}

RomInfo DescribeRom(const std::string& name, RomLayout layout, Host& host) {
  RomInfo info;
  info.name = name;
  info.layout = layout;
  {
    RomFileObject file(host);
    file.Bind(name);
    file.OpenForRead();
    info.size = static_cast<std::uint64_t>(file.Size());
    if (HasInesHeader(layout) && info.size >= 16) {
      std::array<std::uint8_t, 16> header{};
      file.ReadExact(header);
      info.header = ReadInesHeader(header);
    }
    file.Close();
  }
  info.file = SumsOfFile(name, 0, host);
  if (info.header) info.data = SumsOfFile(name, kInesHeaderSize, host);
  info.tableStart = TeamOffset(0, layout);
  info.tableEnd = TeamOffset(kTeamCount - 1, layout) + kTeamRecordSize;
  return info;
}

std::string KindWord(const RomInfo& info) {
  return !info.header ? "headerless" : info.header->nes20 ? "NES 2.0" : "iNES";
}

std::string MirroringText(Mirroring mirroring) {
  switch (mirroring) {
    case Mirroring::Horizontal:
      return "horizontal";
    case Mirroring::Vertical:
      return "vertical";
    case Mirroring::FourScreen:
      break;
  }
  return "four-screen";
}

std::string ConsoleText(ConsoleType console) {
  switch (console) {
    case ConsoleType::Nes:
      return "NES/Famicom";
    case ConsoleType::VsSystem:
      return "Vs. System";
    case ConsoleType::PlayChoice10:
      return "PlayChoice-10";
    case ConsoleType::Extended:
      break;
  }
  return "extended (byte 13 says which)";
}

std::string TimingText(Timing timing) {
  switch (timing) {
    case Timing::Ntsc:
      return "NTSC";
    case Timing::Pal:
      return "PAL";
    case Timing::MultipleRegion:
      return "multiple regions";
    case Timing::Dendy:
      break;
  }
  return "Dendy";
}

std::string JunkText(const std::array<std::uint8_t, 9>& junk) {
  std::string hex;
  for (const std::uint8_t byte : junk) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X ", byte);
    hex += two;
  }
  hex.pop_back();
  const std::string text(junk.begin(), junk.end());
  return hex + " (" + EscapedText(text) + ")";
}

std::vector<InfoLine> HeaderLines(const RomInfo& info) {
  if (!info.header) return {};
  const InesHeader& h = *info.header;
  std::vector<InfoLine> lines = {
      {"prgRom", "PRG ROM", SizeText(h.prgRomSize)},
      {"chrRom", "CHR ROM", h.chrRomSize == 0 ? "none: the cartridge has CHR RAM" : SizeText(h.chrRomSize)},
      {"mapper", "Mapper", MapperText(h)},
      {"mirroring", "Mirroring", MirroringText(h.mirroring)},
      {"battery", "Battery", h.battery ? "yes: saves are kept" : "no"},
      {"trainer", "Trainer", h.trainer ? "yes: 512 bytes after the header" : "no"},
      {"console", "Console", ConsoleText(h.console)},
  };
  if (h.timing) lines.push_back({"timing", "Timing", TimingText(*h.timing)});
  if (!h.nes20)
    lines.push_back({"junk", "Bytes 7-15",
                     h.junk ? "junk where zeros belong: " + JunkText(*h.junk) + "; the mapper is read from byte 6 alone"
                            : "zero, as they should be"});
  return lines;
}

std::vector<InfoLine> InfoLines(const RomInfo& info) {
  std::vector<InfoLine> lines = {{"file", "File", info.name}};
  if (!info.archive.empty()) lines.push_back({"archive", "Inside", info.archive + ", as " + info.member});
  lines.push_back({"kind", "Kind",
                   !info.header         ? "a dump without its 16-byte header"
                   : info.header->nes20 ? "NES 2.0, read with its 16-byte header"
                                        : "iNES, read with its 16-byte header"});
  for (InfoLine& line : HeaderLines(info)) lines.push_back(std::move(line));
  lines.push_back({"size", "Size", SizeAgainstHeader(info)});
  const auto sums = [&](const FileSums& sums, const std::string& key, const std::string& of) {
    lines.push_back({key + ".crc32", "CRC-32" + of, sums.crc32});
    lines.push_back({key + ".md5", "MD5" + of, sums.md5});
    lines.push_back({key + ".sha1", "SHA-1" + of, sums.sha1});
  };
  sums(info.file, "file", info.data ? " of the file" : "");
  if (info.data) sums(*info.data, "data", " after the header");
  lines.push_back({"teamTable", "Team table",
                   Hex(static_cast<std::uint64_t>(info.tableStart)) + " to " +
                       Hex(static_cast<std::uint64_t>(info.tableEnd - 1)) + " (" +
                       std::to_string(info.tableEnd - info.tableStart) + " bytes)"});
  return lines;
}

}  // namespace zelvano
