/*
 * Reads a ROM once from start to end and turns what it finds into labelled lines of text.
 * DescribeRom fills a RomInfo with the header, the sums and the bounds of the team table;
 * InfoLines then formats that record without touching the file again, taking the header's part
 * from HeaderLines. The optional header steers the wording throughout: without it there are no
 * header fields, no second set of sums and no size to compare with. DescribeRom leaves archive and
 * member empty, and InfoLines shows them only when archive has been filled in.
 */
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
  // KiB are added only when they come out whole: 131,072 gives 128 KiB, while 131,088 leaves a
  // remainder of 16 and stays in bytes alone.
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
  // A mapper outside the table adds nothing here, so its number stands alone; mapper 2 becomes "2
  // (UxROM)".
  for (const auto& [number, board] : kBoards)
    if (number == header.mapper) text += std::string(" (") + board + ")";
  if (header.submapper) text += ", submapper " + std::to_string(*header.submapper);
  return text;
}

std::string SizeAgainstHeader(const RomInfo& info) {
  if (!info.header) return SizeText(info.size);
  const std::uint64_t declared = info.header->DeclaredFileSize();
  if (info.size == declared) return SizeText(info.size) + ", as the header declares";
  // The sizes are unsigned, so the smaller is taken from the larger; the other way round would
  // wrap to a huge number. A file of 131,089 bytes against a declared 131,088 reads "1 byte more".
  const std::uint64_t off = info.size > declared ? info.size - declared : declared - info.size;
  return SizeText(info.size) + ": " + GroupedNumber(off) + (off == 1 ? " byte " : " bytes ") +
         (info.size > declared ? "more" : "fewer") + " than the header declares (" + GroupedNumber(declared) + ")";
}

}  // namespace

namespace {

// The three sums of a run of bytes, gathered a piece at a time.
class SumsOfBytes {
public:
  void Add(std::span<const std::uint8_t> bytes) {
    // The running CRC goes back in as the starting value, so pieces added in file order give the
    // sum of the whole run.
    crc_ = Crc32(bytes, crc_);
    md5_.Update(bytes);
    sha1_.Update(bytes);
    size_ += bytes.size();
  }

  // Closes both digests, so it is called after the last Add.
  FileSums Done() { return {size_, CrcText(crc_), Md5Hex(md5_.Digest()), Sha1Hex(sha1_.Digest())}; }

private:
  std::uint32_t crc_ = 0;
  Md5 md5_;
  Sha1 sha1_;
  std::uint64_t size_ = 0;
};

}  // namespace

RomInfo DescribeRom(const std::string& name, RomLayout layout, Host& host) {
  RomInfo info;
  info.name = name;
  info.layout = layout;
  // One read of the file gives the header and both sets of sums: the data's are the file's from
  // the byte after the header on.
  RomFileObject file(host);
  file.Bind(name);
  file.OpenForRead();
  info.size = static_cast<std::uint64_t>(file.Size());
  // The size test guarantees that the first piece holds a complete header, which the fixed-length
  // first<kInesHeaderSize>() below requires. A shorter file is described without a header even
  // when the layout asks for one.
  const bool headed = HasInesHeader(layout) && info.size >= kInesHeaderSize;
  SumsOfBytes whole;
  SumsOfBytes data;
  std::vector<std::uint8_t> piece(std::size_t{1} << 16);
  // An empty file skips the loop and gets the sums of no bytes.
  for (std::uint64_t at = 0; at < info.size;) {
    // The last piece is cut to what remains, since ReadExact is asked for the full span: 131,088
    // bytes are read as 65,536, 65,536 and 16.
    const std::span<std::uint8_t> read(piece.data(),
                                       static_cast<std::size_t>(std::min<std::uint64_t>(info.size - at, piece.size())));
    file.ReadExact(read);
    whole.Add(read);
    if (headed) {
      if (at == 0) info.header = ReadInesHeader(read.first<kInesHeaderSize>());
      // Only the first piece starts with the header, so only there is it skipped; later pieces go
      // into both sums whole. A file that is nothing but a header adds an empty run.
      data.Add(read.subspan(at == 0 ? kInesHeaderSize : 0));
    }
    at += read.size();
  }
  file.Close();
  info.file = whole.Done();
  // Tied to the header, so a headerless dump doesn't carry a second set of sums.
  if (info.header) info.data = data.Done();
  info.tableStart = TeamOffset(0, layout);
  // One past the table's last byte: the start of the last team's record plus the length of a
  // record.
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
  // Reached by the FourScreen case through its break, so the function returns a text on every
  // path; ConsoleText and TimingText end the same way.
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
    // Room for two digits, the space and the terminating zero that snprintf writes.
    char two[4];
    std::snprintf(two, sizeof two, "%02X ", byte);
    hex += two;
  }
  // Drops the space after the last byte. The array has nine elements, so hex is never empty here.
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
  // The timing is optional in the header, and its line is left out when there is none.
  if (h.timing) lines.push_back({"timing", "Timing", TimingText(*h.timing)});
  // NES 2.0 gives these bytes meanings of their own, so the check for zeros applies to plain iNES
  // headers only.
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
  // The returned vector lives until the loop ends, so its lines can be moved out instead of
  // copied.
  for (InfoLine& line : HeaderLines(info)) lines.push_back(std::move(line));
  lines.push_back({"size", "Size", SizeAgainstHeader(info)});
  const auto sums = [&](const FileSums& sums, const std::string& key, const std::string& of) {
    lines.push_back({key + ".crc32", "CRC-32" + of, sums.crc32});
    lines.push_back({key + ".md5", "MD5" + of, sums.md5});
    lines.push_back({key + ".sha1", "SHA-1" + of, sums.sha1});
  };
  // The label names the whole file only when a second set follows; a headerless dump has one set,
  // labelled plainly "CRC-32", "MD5" and "SHA-1".
  sums(info.file, "file", info.data ? " of the file" : "");
  if (info.data) sums(*info.data, "data", " after the header");
  // tableEnd is exclusive, so the last address shown is one less, while the length is the plain
  // difference: a start of 16 and an end of 48 would show 47 as the last byte and a length of 32.
  lines.push_back({"teamTable", "Team table",
                   Hex(static_cast<std::uint64_t>(info.tableStart)) + " to " +
                       Hex(static_cast<std::uint64_t>(info.tableEnd - 1)) + " (" +
                       std::to_string(info.tableEnd - info.tableStart) + " bytes)"});
  return lines;
}

}  // namespace zelvano
