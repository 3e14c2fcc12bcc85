#include "teams_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "command_support.h"
#include "patch_commands.h"
#include "record_commands.h"
#include "zelvano_version.h"

namespace zelvano::cli {

namespace {

constexpr const char* kProgram = "zelvano-teams";

void AddRomOptions(CLI::App& command, RomOptions& rom, bool writes) {
  command.add_option("ROM", rom.rom, "The ROM image (.nes)")->required();
  auto* headerless = command.add_flag("--headerless", rom.headerless,
                                      "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  if (writes) {
    auto* force = command.add_flag("--force", rom.force, "Write at the usual offsets even without an iNES header");
    headerless->excludes(force);
  }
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
