#include "teams_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bps.h"
#include "csv_format.h"
#include "in_place_write.h"
#include "ips.h"
#include "data_error.h"
#include "json_format.h"
#include "rom_io_error.h"
#include "table_edit.h"
#include "table_view.h"
#include "team_table_file.h"
#include "text_format.h"
#include "whole_file.h"

#ifndef ZELVANO_VERSION
#define ZELVANO_VERSION "0"
#endif

namespace zelvano::cli {

namespace {

constexpr const char* kProgram = "zelvano-teams";

// A usage error found after parsing (a format no name tells, say); exit status 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class Format { Text, Csv, Json };

// What every command that names a ROM shares.
struct RomOptions {
  std::string rom;
  bool headerless = false;
  bool force = false;

  RomLayout layout() const { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<Format> FormatNamed(const std::string& name) {
  if (name == "text") return Format::Text;
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  return std::nullopt;
}

std::optional<Format> FormatOfName(const std::string& path) {
  const std::string name = Lower(path);
  if (name.ends_with(".txt")) return Format::Text;
  if (name.ends_with(".csv")) return Format::Csv;
  if (name.ends_with(".json")) return Format::Json;
  return std::nullopt;
}

// The path as the user wrote it, for messages.
std::string ShortName(const std::string& path) { return path; }

// A file step's failure as the window words it, after the file's name.
[[noreturn]] void FailOn(const std::string& path, const RomIoError& error) {
  throw DataError(ShortName(path) + ": " + error.what() + ".");
}

TeamTable ReadTable(const RomOptions& rom) {
  try {
    return ReadTeamTable(rom.rom, rom.layout());
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
}

// Writing commands refuse a file that does not look like a ROM before anything else is checked.
void RequireRomToWrite(const RomOptions& rom) {
  if (rom.headerless || rom.force) return;
  bool signed_ = false;
  try {
    signed_ = HasInesSignature(rom.rom);
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
  if (!signed_)
    throw DataError(ShortName(rom.rom) + " does not look like an NES ROM (no iNES header); --headerless or --force");
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::cout << line << '\n';
}

void WriteBytes(const std::string& path, const ByteString& bytes, bool replace) {
  try {
    WriteWholeFile(path, bytes, replace);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

// A file the command is to create: one already there is replaced only when asked.
void RequireNewOrForced(const std::string& path, bool force) {
  if (!force && PathExists(path)) throw DataError(ShortName(path) + " already exists; --force replaces it");
}

// Writes, and flushes, an IPS patch that puts back the records about to change.
void WriteUndoPatch(const RomOptions& rom, const std::string& undoPath, const TeamTable& before,
                    const TeamTable& after) {
  std::vector<patch::IpsRecord> records;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    if (before[at] != after[at])
      records.push_back({static_cast<std::uint32_t>(TeamOffset(index, rom.layout())),
                         patch::Bytes(before[at].begin(), before[at].end())});
  }
  WriteBytes(undoPath, patch::WriteIps(records), rom.force);
}

// Prints what changes, then writes it unless this is a dry run; with `undoPath`, the patch that
// takes the change back is on disk before the ROM is touched.
void WriteChanges(const RomOptions& rom, const TeamTable& before, const TeamTable& after, bool dryRun,
                  const std::string& undoPath) {
  const std::vector<std::string> changes = DescribeChanges(before, after);
  if (changes.empty()) {
    std::cout << "No values changed.\n";
    return;
  }
  PrintLines(changes);
  if (dryRun) {
    std::cout << "Dry run: nothing written.\n";
    return;
  }
  if (!undoPath.empty()) WriteUndoPatch(rom, undoPath, before, after);
  try {
    WriteTeamTableChanges(rom.rom, before, after, rom.layout());
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const TableWriteError& error) {
    throw DataError(ShortName(rom.rom) + ": " + error.what());
  }
}

std::string ReadText(const std::string& path) {
  try {
    const ByteString bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

void WriteText(const std::string& path, const std::string& text) {
  try {
    WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), true);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

void AddRomOptions(CLI::App& command, RomOptions& rom, bool writes) {
  command.add_option("ROM", rom.rom, "The ROM image (.nes)")->required();
  auto* headerless = command.add_flag("--headerless", rom.headerless,
                                      "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  if (writes) {
    auto* force = command.add_flag("--force", rom.force, "Write at the usual offsets even without an iNES header");
    headerless->excludes(force);
  }
}

int Show(const RomOptions& rom, const std::string& teamName) {
  const TeamTable table = ReadTable(rom);
  if (!teamName.empty()) {
    std::cout << ShowTeam(table, ParseTeam(teamName));
    return 0;
  }
  for (int team = 0; team < kTeamCount; ++team) std::cout << (team ? "\n" : "") << ShowTeam(table, team);
  return 0;
}

std::string Written(const TeamTable& table, Format format) {
  switch (format) {
    case Format::Csv: return WriteCsvTable(table);
    case Format::Json: return WriteJsonTable(table);
    case Format::Text: break;
  }
  return WriteTextTable(table);
}

int Export(const RomOptions& rom, const std::string& formatName, const std::string& output) {
  Format format = Format::Text;
  if (!formatName.empty()) format = *FormatNamed(formatName);
  else if (!output.empty()) format = FormatOfName(output).value_or(Format::Text);
  const std::string text = Written(ReadTable(rom), format);
  if (output.empty()) std::cout << text;
  else WriteText(output, text);
  return 0;
}

int Import(const RomOptions& rom, const std::string& file, const std::string& formatName, bool dryRun,
           const std::string& undoPath) {
  RequireRomToWrite(rom);
  if (!undoPath.empty()) RequireNewOrForced(undoPath, rom.force);
  const std::optional<Format> format = formatName.empty() ? FormatOfName(file) : FormatNamed(formatName);
  if (!format)
    throw UsageError("cannot tell the format of " + ShortName(file) +
                     " from its name (.txt, .csv, .json); give --format text|csv|json");
  const std::string text = ReadText(file);
  const TableEdit edit = *format == Format::Csv    ? ReadCsvTable(text, ShortName(file))
                         : *format == Format::Json ? ReadJsonTable(text, ShortName(file))
                                                   : ReadTextTable(text, ShortName(file));
  const TeamTable before = ReadTable(rom);
  WriteChanges(rom, before, Applied(before, edit), dryRun, undoPath);
  return 0;
}

struct SetArguments {
  std::string team, member, stat, value;
};

int Set(const RomOptions& rom, const SetArguments& set, bool dryRun, const std::string& undoPath) {
  RequireRomToWrite(rom);
  if (!undoPath.empty()) RequireNewOrForced(undoPath, rom.force);
  const int team = ParseTeam(set.team);
  const int member = ParseMember(set.member);
  const int characteristic = FindCharacteristic(set.stat);
  if (characteristic < 0) throw DataError("'" + set.stat + "' is not a stat (hp, speed, power or defense)");
  const std::uint8_t value = ParseValue(set.value);
  const TeamTable before = ReadTable(rom);
  WriteChanges(rom, before, Applied(before, {{team, member, characteristic, value}}), dryRun, undoPath);
  return 0;
}

int Diff(const RomOptions& a, const std::string& b) {
  RomOptions other = a;
  other.rom = b;
  const std::vector<std::string> changes = DescribeChanges(ReadTable(a), ReadTable(other));
  PrintLines(changes);
  return changes.empty() ? 0 : 1;
}

ByteString ReadBytes(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

struct PatchArguments {
  std::string original, edited, output, format, patchFile;
  bool whole = false;
  bool inPlace = false;
};

int MakePatch(const RomOptions& rom, const PatchArguments& args) {
  std::string format = args.format;
  if (format.empty()) {
    const std::string name = Lower(args.output);
    if (name.ends_with(".ips")) format = "ips";
    if (name.ends_with(".bps")) format = "bps";
  }
  if (format.empty())
    throw UsageError("cannot tell the patch format of " + ShortName(args.output) +
                     " from its name (.ips, .bps); give --format ips|bps");
  RequireNewOrForced(args.output, rom.force);
  const ByteString original = ReadBytes(args.original);
  const ByteString edited = ReadBytes(args.edited);
  if (original.size() != edited.size())
    throw DataError(ShortName(args.original) + " and " + ShortName(args.edited) + " differ in size (" +
                    std::to_string(original.size()) + " and " + std::to_string(edited.size()) + " bytes)");
  if (!args.whole) {
    const auto first = static_cast<std::size_t>(TeamOffset(0, rom.layout()));
    const std::size_t end = first + kTeamCount * kTeamRecordSize;
    std::size_t outside = 0;
    std::size_t firstOutside = 0;
    for (std::size_t i = 0; i < original.size(); ++i)
      if (original[i] != edited[i] && (i < first || i >= end) && outside++ == 0) firstOutside = i;
    if (outside > 0)
      throw DataError(std::to_string(outside) + (outside == 1 ? " byte differs" : " bytes differ") +
                      " outside the team records, the first at " + Hex(firstOutside) +
                      "; --whole makes a patch of every difference");
  }
  try {
    WriteBytes(args.output, format == "ips" ? patch::MakeIps(original, edited) : patch::MakeBps(original, edited),
               rom.force);
  } catch (const patch::PatchError& error) {
    throw DataError(ShortName(args.output) + ": " + error.what());
  }
  return 0;
}

int ApplyPatch(const RomOptions& rom, const PatchArguments& args) {
  if (!args.inPlace) RequireNewOrForced(args.output, rom.force);
  const ByteString patchBytes = ReadBytes(args.patchFile);
  const ByteString source = ReadBytes(rom.rom);
  ByteString target;
  try {
    if (patch::IsIps(patchBytes)) {
      const patch::IpsPatch ips = patch::ReadIps(patchBytes);
      if (args.inPlace && ips.truncateTo)
        throw patch::PatchError("the patch cuts the file to " + std::to_string(*ips.truncateTo) +
                                " bytes; --in-place keeps the size, use --output");
      target = patch::ApplyIps(source, ips);
    } else if (patch::IsBps(patchBytes)) {
      target = patch::ApplyBps(source, patchBytes);
    } else {
      throw patch::PatchError("not an IPS or BPS patch");
    }
    if (args.inPlace && target.size() != source.size())
      throw patch::PatchError("the patch changes the file's size (" + std::to_string(source.size()) + " to " +
                              std::to_string(target.size()) + " bytes); --in-place keeps the size, use --output");
  } catch (const patch::PatchError& error) {
    throw DataError(ShortName(args.patchFile) + ": " + error.what());
  }

  if (!args.inPlace) {
    WriteBytes(args.output, target, rom.force);
    return 0;
  }
  try {
    WriteRegionsInPlace(rom.rom, DifferingRegions(source, target));
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const PartialWriteError& error) {
    throw DataError(ShortName(rom.rom) + ": " + error.what());
  }
  if (ReadBytes(rom.rom) != target) throw DataError(ShortName(rom.rom) + ": the bytes read back differ from what was written");
  return 0;
}

const char* const kFooter = R"(Teams are named in any case (nekketsu, Oklahoma) or numbered 1 to 5 in table order:
Nekketsu, Hanazono, Reihou, Rengou, Oklahoma. Members are 1 to 5; stats are hp, speed, power
and defense. Values are 0 to 255, written 120, $78 or 0x78.

Examples:
  zelvano-teams show game.nes reihou
  zelvano-teams export game.nes --output teams.csv
  zelvano-teams import game.nes teams.csv --dry-run
  zelvano-teams set game.nes nekketsu 1 hp 120
  zelvano-teams diff game.nes edited.nes
  zelvano-teams patch original.nes game.nes --output balance.bps
  zelvano-teams apply clean.nes balance.bps --output patched.nes

Writing commands change only the team records, in place, and refuse a file without an iNES
header unless given --headerless or --force.

Exit status: 0 success, 1 failure (a ROM or data error), 2 usage error.
diff: 0 when the records are the same, 1 when they differ, 2 on trouble.
Run 'zelvano-teams COMMAND --help' for a command's options.
)";

}  // namespace

int RunTeamsCommand(int argc, const char* const* argv) {
  CLI::App app{"Shows, exports, imports and compares the five team records of a ROM, and makes and applies patches.",
               kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " + ZELVANO_VERSION);
  app.require_subcommand(1);
  app.footer(kFooter);

  RomOptions rom;
  std::string team, format, output, file, otherRom, undoPath;
  bool dryRun = false;
  SetArguments set;
  PatchArguments patchArgs;

  auto* show = app.add_subcommand("show", "Print one team's records, or all five, as a table");
  AddRomOptions(*show, rom, false);
  show->add_option("TEAM", team, "A team's name or number (all five when left out)");
  show->footer("Example:\n  zelvano-teams show game.nes reihou\n");

  auto* exportCommand = app.add_subcommand("export", "Write all five teams as text, CSV or JSON");
  AddRomOptions(*exportCommand, rom, false);
  exportCommand->add_option("--format", format, "text (the default), csv or json; else from --output's extension")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  exportCommand->add_option("--output", output, "Write to this file instead of standard output");
  exportCommand->footer(
      "Formats: text (aligned, a member a line, '#' comments), csv (a header\n"
      "team,member,hp,speed,power,defense, then a row a member), json ({\"teams\": [...]}).\n\n"
      "Example:\n  zelvano-teams export game.nes --output teams.json\n");

  auto* import = app.add_subcommand("import", "Put the values a text, CSV or JSON file names into the ROM");
  AddRomOptions(*import, rom, true);
  import->add_option("FILE", file, "Values to put in; teams, members and stats it leaves out stay")->required();
  import->add_option("--format", format, "text, csv or json, when FILE's extension does not say")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  import->add_flag("--dry-run", dryRun, "Print what would change and write nothing");
  import->add_option("--undo-patch", undoPath,
                     "First write an IPS patch that takes the change back (--force replaces one already there)");
  import->footer(
      "FILE may name any teams, members and stats; the rest stay as they are. The whole file is\n"
      "checked first: when anything in it is wrong, nothing is written. Values must lie in 0 to 255.\n"
      "In text files '-' leaves a value as it is.\n\n"
      "Examples:\n  zelvano-teams import game.nes teams.csv --dry-run\n  zelvano-teams import game.nes teams.csv\n");

  auto* setCommand = app.add_subcommand("set", "Change one value: TEAM MEMBER STAT VALUE");
  AddRomOptions(*setCommand, rom, true);
  setCommand->add_option("TEAM", set.team, "A team's name or number")->required();
  setCommand->add_option("MEMBER", set.member, "1 to 5")->required();
  setCommand->add_option("STAT", set.stat, "hp, speed, power or defense")->required();
  setCommand->add_option("VALUE", set.value, "0 to 255")->required();
  setCommand->add_flag("--dry-run", dryRun, "Print what would change and write nothing");
  setCommand->add_option("--undo-patch", undoPath,
                         "First write an IPS patch that takes the change back (--force replaces one already there)");
  setCommand->footer("Example:\n  zelvano-teams set game.nes nekketsu 1 hp 120\n  zelvano-teams set game.nes 3 5 speed $40\n");

  auto* diff = app.add_subcommand("diff", "List each team value that differs between two ROMs");
  diff->add_option("ROM_A", rom.rom, "The first ROM")->required();
  diff->add_option("ROM_B", otherRom, "The second ROM")->required();
  diff->add_flag("--headerless", rom.headerless, "Both files are dumps without the 16-byte iNES header");
  diff->footer("Exit status: 0 when the records are the same, 1 when they differ, 2 on trouble.\n\n"
               "Example:\n  zelvano-teams diff game.nes edited.nes\n");

  // CLI11 would take an unknown command for a stray argument; name it for what it is.
  auto* patchCommand = app.add_subcommand("patch", "Make an IPS or BPS patch that turns ORIGINAL into EDITED");
  patchCommand->add_option("ORIGINAL", patchArgs.original, "The file as it was")->required();
  patchCommand->add_option("EDITED", patchArgs.edited, "The same file, edited; of the same size")->required();
  patchCommand->add_option("--output", patchArgs.output, "The patch to write")->required();
  patchCommand->add_option("--format", patchArgs.format, "ips or bps; else from --output's extension")
      ->check(CLI::IsMember({"ips", "bps"}));
  patchCommand->add_flag("--whole", patchArgs.whole, "Take in every difference, not only the team records");
  patchCommand->add_flag("--headerless", rom.headerless, "Both files are dumps without the 16-byte iNES header");
  patchCommand->add_flag("--force", rom.force, "Replace an existing patch file");
  patchCommand->footer(
      "Only the team records may differ unless --whole is given. IPS reaches the first 16 MiB of a\n"
      "file; BPS also checks, when applied, that it is applied to the right file.\n\n"
      "Example:\n  zelvano-teams patch original.nes game.nes --output balance.bps\n");

  auto* apply = app.add_subcommand("apply", "Apply an IPS or BPS patch to a ROM");
  apply->add_option("ROM", rom.rom, "The file to patch")->required();
  apply->add_option("PATCH", patchArgs.patchFile, "An IPS or BPS patch (told apart by its contents)")->required();
  auto* applyOutput = apply->add_option("--output", patchArgs.output, "Write the patched file here; ROM stays as it is");
  auto* applyInPlace =
      apply->add_flag("--in-place", patchArgs.inPlace, "Write only the bytes that change into ROM itself");
  applyOutput->excludes(applyInPlace);
  apply->add_flag("--force", rom.force, "Replace an existing --output file")->needs(applyOutput);
  apply->footer(
      "Exactly one of --output and --in-place. Every check (the patch's checksums, the source's\n"
      "size and CRC-32 for BPS, the result's CRC-32) is made before anything is written; --output\n"
      "appears whole or not at all. --in-place refuses a patch that changes the file's size.\n\n"
      "Examples:\n  zelvano-teams apply clean.nes balance.bps --output patched.nes\n"
      "  zelvano-teams apply game.nes undo.ips --in-place\n");

  const std::vector<CLI::App*> commands = {show, exportCommand, import, setCommand, diff, patchCommand, apply};
  if (argc > 1 && argv[1][0] != '-' &&
      std::none_of(commands.begin(), commands.end(), [&](CLI::App* command) { return command->check_name(argv[1]); })) {
    std::cerr << kProgram << ": '" << argv[1] << "' is not a command (show, export, import, set, diff, patch, apply)\n"
              << "Run '" << kProgram << " --help' for usage.\n";
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    std::cerr << kProgram << ": " << error.what() << "\n"
              << "Run '" << kProgram << " --help' for usage.\n";
    return 2;
  }

  const bool isDiff = diff->parsed();
  try {
    if (show->parsed()) return Show(rom, team);
    if (exportCommand->parsed()) return Export(rom, format, output);
    if (import->parsed()) return Import(rom, file, format, dryRun, undoPath);
    if (setCommand->parsed()) return Set(rom, set, dryRun, undoPath);
    if (patchCommand->parsed()) return MakePatch(rom, patchArgs);
    if (apply->parsed()) {
      if (!patchArgs.inPlace && patchArgs.output.empty()) throw UsageError("apply needs --output OUT or --in-place");
      return ApplyPatch(rom, patchArgs);
    }
    if (isDiff) return Diff(rom, otherRom);
  } catch (const UsageError& error) {
    std::cerr << kProgram << ": " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << kProgram << ": " << error.what() << "\n";
    return isDiff ? 2 : 1;
  }
  return 2;
}

}  // namespace zelvano::cli
