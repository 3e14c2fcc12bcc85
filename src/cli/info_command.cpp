/*
 * Reports what a ROM is, as aligned text or as JSON. RunOnRom gathers one RomInfo from the
 * session's path and layout, adds the archive it came from, and passes it to one of two writers
 * that only format it. The JSON writer keeps every key in place and writes null where a value does
 * not apply, so scripts can rely on a fixed shape.
 */
#include "cli/info_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "cli/format_option.h"
#include "cli/standard_stream.h"
#include "core/rom_info.h"

namespace zelvano::cli {

namespace {

using nlohmann::ordered_json;

ordered_json SumsJson(const FileSums& sums) {
  // A braced list of pairs that each begin with a string becomes a JSON object, not an array;
  // ordered_json keeps the keys in this order.
  return {{"size", sums.size}, {"crc32", sums.crc32}, {"md5", sums.md5}, {"sha1", sums.sha1}};
}

// The same fields as the text, as values a script reads without parsing words.
std::string InfoJson(const RomInfo& info) {
  ordered_json json;
  json["file"] = info.name;
  // An empty archive name means the ROM lies in no archive. It decides for "member" as well, so
  // the two keys are null together.
  json["archive"] = info.archive.empty() ? ordered_json() : ordered_json(info.archive);
  json["member"] = info.archive.empty() ? ordered_json() : ordered_json(info.member);
  json["kind"] = KindWord(info);
  json["layout"] = info.layout == RomLayout::Headerless    ? "headerless"
                   : info.layout == RomLayout::WithTrainer ? "headered, after a trainer"
                                                           : "headered";
  if (info.header) {
    const InesHeader& h = *info.header;
    json["header"] = {
        {"prgRom", h.prgRomSize},
        {"chrRom", h.chrRomSize},
        {"mapper", h.mapper},
        {"submapper", h.submapper ? ordered_json(*h.submapper) : ordered_json()},
        {"mirroring", MirroringText(h.mirroring)},
        {"battery", h.battery},
        {"trainer", h.trainer},
        {"console", ConsoleText(h.console)},
        {"timing", h.timing ? ordered_json(TimingText(*h.timing)) : ordered_json()},
        {"junk", h.junk ? ordered_json(JunkText(*h.junk)) : ordered_json()},
    };
  } else {
    json["header"] = nullptr;
  }
  // The declared size comes from the header, so a headerless dump gives null here and its real
  // size in "bytes".
  json["size"] = {{"bytes", info.size},
                  {"declared", info.header ? ordered_json(info.header->DeclaredFileSize()) : ordered_json()}};
  json["sums"] = {{"file", SumsJson(info.file)}, {"data", info.data ? SumsJson(*info.data) : ordered_json()}};
  json["teamTable"] = {{"start", info.tableStart}, {"end", info.tableEnd}};
  return json.dump(2) + "\n";
}

std::string InfoText(const RomInfo& info) {
  const std::vector<InfoLine> lines = InfoLines(info);
  std::size_t width = 0;
  // The widest label sets the column. It is found first so that the padding below, an unsigned
  // subtraction, cannot go under zero.
  for (const InfoLine& line : lines) width = std::max(width, line.label.size());
  std::string text;
  // Each text starts two blanks past the widest label: with labels of 4 and 6 characters, width is
  // 6, the first gets 6 + 2 - 4 = 4 blanks and the second gets 2.
  for (const InfoLine& line : lines)
    text += line.label + ":" + std::string(width + 2 - line.label.size(), ' ') + line.text + "\n";
  return text;
}

}  // namespace

InfoCommand::InfoCommand(CLI::App& command)
    : RomCommand(command, "Say what a ROM is and which dump it is: its header, size and checksums", RomUse::Read) {
  AddFormatOption(parser(), format_, {"text", "json"}, "format", "text (the default) or json");
  parser().footer(
      "Prints the kind and layout, the header's fields in words (PRG and CHR sizes, mapper,\n"
      "mirroring, battery, trainer; for NES 2.0 the submapper, console and timing; junk in bytes\n"
      "7-15), the file's size against the header's, the CRC-32, MD5 and SHA-1 of the whole file\n"
      "and of the data after the header (either may be what a patch's readme quotes), and where\n"
      "the team table lies. ROM may be a ZIP archive or a gzip file holding the ROM.\n");
}

int InfoCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream&, RomFiles& host) const {
  RomInfo info = DescribeRom(session.file().path(), session.file().layout(), host);
  // Looked up by the name DescribeRom gave, and stored before either writer runs, since both read
  // it from info.
  const RomFiles::Origin origin = host.OriginOf(info.name);
  info.archive = origin.archive;
  info.member = origin.member;
  // Text is the fallback for anything but "json", so a format_ left empty prints text.
  out.Write(format_ == "json" ? InfoJson(info) : InfoText(info));
  return 0;
}

}  // namespace zelvano::cli
