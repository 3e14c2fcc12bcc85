#pragma once

// What a ROM file is and which dump it is, as `info` prints it and the page shows it: its kind
// and layout, its header's fields in words, its size against the header's, its checksums (of the
// whole file and of the data after the header) and where the team table lies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ines_header.h"
#include "core/team_table_file.h"
#include "host/host_file.h"

namespace zelvano {

// The checksums dump lists give, as they write them.
struct FileSums {
  std::uint64_t size = 0;
  std::string crc32;  // 8 upper-case hexadecimal digits
  std::string md5;    // 32 lower-case digits
  std::string sha1;   // 40 lower-case digits
};

// One line of what a ROM is: a label and its value in words ("Mapper", "2 (UxROM)").
struct InfoLine {
  std::string key;    // for scripts: "mapper"
  std::string label;  // for people: "Mapper"
  std::string text;
};

struct RomInfo {
  std::string name;     // as messages name the file
  std::string archive;  // the archive it was taken out of; empty for a file of its own
  std::string member;   // its name inside that archive
  RomLayout layout = RomLayout::WithHeader;
  std::optional<InesHeader> header;  // none for a dump without one
  std::uint64_t size = 0;
  FileSums file;
  std::optional<FileSums> data;  // after the header
  std::int64_t tableStart = 0;   // the team table's first byte, and the byte after its last
  std::int64_t tableEnd = 0;
};

// What the ROM `name`, taken in `layout`, is: read through `host` (its header, its size, its sums).
RomInfo DescribeRom(const std::string& name, RomLayout layout, Host& host);

// The kind as scripts name it: "iNES", "NES 2.0" or "headerless".
std::string KindWord(const RomInfo& info);

// The fields' values in words, as the lines give them: "vertical", "Vs. System", "PAL".
std::string MirroringText(Mirroring mirroring);
std::string ConsoleText(ConsoleType console);
std::string TimingText(Timing timing);

// Bytes 7 to 15 as they stand: "44 69 73 6B 44 75 64 65 21 (DiskDude!)".
std::string JunkText(const std::array<std::uint8_t, 9>& junk);

// Every line of `info` in words, in the order `info` prints them.
std::vector<InfoLine> InfoLines(const RomInfo& info);

// The header's fields alone, in words (none for a dump without one): what the page shows.
std::vector<InfoLine> HeaderLines(const RomInfo& info);

}  // namespace zelvano
