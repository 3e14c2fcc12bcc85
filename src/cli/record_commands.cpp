/*
 * Shows, exports, imports, sets and compares the team values of a ROM. Import and Set both reduce
 * their input to a TableEdit and hand it to WriteChanges, which previews it, then applies it again
 * to the records read under the lock. Show, Export and Diff only read the ROM. Checks on the undo
 * patch's name come before the ROM's records are read.
 */
#include "record_commands.h"

#include <iostream>
#include <optional>
#include <vector>

#include "csv_format.h"
#include "data_error.h"
#include "in_place_write.h"
#include "ips.h"
#include "json_format.h"
#include "table_edit.h"
#include "table_view.h"
#include "text_format.h"

namespace zelvano::cli {

namespace {

enum class Format { Text, Csv, Json };

// Matches exact lower-case names; anything else gives nullopt, and the caller decides what that
// means.
std::optional<Format> FormatNamed(const std::string& name) {
  if (name == "text") return Format::Text;
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  return std::nullopt;
}

// Compares the lower-cased path, so "TEAMS.CSV" is Csv. An unknown extension gives nullopt, which
// Export takes as Text and Import refuses.
std::optional<Format> FormatOfName(const std::string& path) {
  const std::string name = Lower(path);
  if (name.ends_with(".txt")) return Format::Text;
  if (name.ends_with(".csv")) return Format::Csv;
  if (name.ends_with(".json")) return Format::Json;
  return std::nullopt;
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::cout << line << '\n';
}

// Writes, and flushes, an IPS patch that puts back the records about to change.
void WriteUndoPatch(const RomOptions& rom, const std::string& undoPath, const TeamTable& before,
                    const TeamTable& after) {
  std::vector<patch::IpsRecord> records;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    // Only changed teams get a record, holding the whole old record rather than single bytes. If
    // team 3 alone changes, the patch has one record, at TeamOffset(3), with that team's bytes
    // from before.
    if (before[at] != after[at])
      records.push_back({static_cast<std::uint32_t>(TeamOffset(index, rom.layout())),
                         patch::Bytes(before[at].begin(), before[at].end())});
  }
  WriteBytes(undoPath, patch::WriteIps(records), rom.force);
}

// Prints what the edit changes; false when it changes nothing.
bool PrintChanges(const TeamTable& before, const TeamTable& after) {
  const std::vector<std::string> changes = DescribeChanges(before, after);
  if (changes.empty()) std::cout << "No values changed.\n";
  PrintLines(changes);
  return !changes.empty();
}

// Prints what changes, then writes it unless this is a dry run. The write works from the records
// as they are once the ROM is locked, so a change made meanwhile by another run is kept; with
// `undoPath`, the patch that takes the change back is on disk before the ROM is touched.
void WriteChanges(const RomOptions& rom, const TableEdit& edit, bool dryRun, const std::string& undoPath) {
  // This read is only a preview taken without the lock. It decides whether a write is needed; its
  // values are never what gets written.
  const TeamTable unlocked = ReadTable(rom);
  const TeamTable wanted = Applied(unlocked, edit);
  // Neither a dry run nor an edit that changes nothing needs the ROM to be writable.
  if (dryRun || unlocked == wanted) {
    if (PrintChanges(unlocked, wanted)) std::cout << "Dry run: nothing written.\n";
    return;
  }
  try {
    rom.file().UpdateTable([&](const TeamTable& before) {
      // The edit is applied afresh to the table handed in, not copied from the preview, so values
      // outside the edit keep whatever another run gave them.
      const TeamTable after = Applied(before, edit);
      // Another run may have made the same change since the preview. Then "No values changed." is
      // printed, the table goes back as it came, and no undo patch is written.
      if (!PrintChanges(before, after)) return before;
      // Must come before the return: if the undo patch can't be written, the exception leaves the
      // callback before it yields a new table.
      if (!undoPath.empty()) WriteUndoPatch(rom, undoPath, before, after);
      return after;
    });
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const InPlaceError& error) {
    throw DataError(rom.rom + ": " + error.what());
  }
}

std::string ReadText(const std::string& path) {
  const ByteString bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
  // Passes true where the undo patch passes rom.force, so an export replaces an existing file
  // without needing that option.
  WriteBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), true);
}

std::string Written(const TeamTable& table, Format format) {
  switch (format) {
    case Format::Csv: return WriteCsvTable(table);
    case Format::Json: return WriteJsonTable(table);
    // Text leaves the switch for the return below, which gives the function a result on every
    // path. Without a default label, compilers can warn when a new Format has no case.
    case Format::Text: break;
  }
  return WriteTextTable(table);
}

}  // namespace

int Show(const RomOptions& rom, const std::string& teamName) {
  const TeamTable table = ReadTable(rom);
  if (!teamName.empty()) {
    std::cout << ShowTeam(table, ParseTeam(teamName));
    return 0;
  }
  // The separator goes before every team but the first, so there is no blank line at the end.
  for (int team = 0; team < kTeamCount; ++team) std::cout << (team ? "\n" : "") << ShowTeam(table, team);
  return 0;
}

int Export(const RomOptions& rom, const std::string& formatName, const std::string& output) {
  Format format = Format::Text;
  // The named format comes first, then the output's extension, then Text: "teams.dat" without a
  // format name is exported as text.
  if (!formatName.empty()) format = *FormatNamed(formatName);
  else if (!output.empty()) format = FormatOfName(output).value_or(Format::Text);
  const std::string text = Written(ReadTable(rom), format);
  if (output.empty()) std::cout << text;
  else {
    // The ROM is listed as an input so that an export can't be written over the file it came from.
    RequireNewOutput(output, true, {rom.rom});
    WriteText(output, text);
  }
  return 0;
}

int Import(const RomOptions& rom, const std::string& file, const std::string& formatName, bool dryRun,
           const std::string& undoPath) {
  RequireRomToWrite(rom);
  // The import file is listed along with the ROM, so the undo patch can't replace the very values
  // about to be read.
  if (!undoPath.empty()) RequireNewOutput(undoPath, rom.force, {rom.rom, file});
  // Unlike Export there is no fallback to Text: guessing wrongly here would feed a file to the
  // wrong parser.
  const std::optional<Format> format = formatName.empty() ? FormatOfName(file) : FormatNamed(formatName);
  if (!format)
    throw UsageError("cannot tell the format of " + file +
                     " from its name (.txt, .csv, .json); give --format text|csv|json");
  const std::string text = ReadText(file);
  const TableEdit edit = *format == Format::Csv    ? ReadCsvTable(text, file)
                         : *format == Format::Json ? ReadJsonTable(text, file)
                                                   : ReadTextTable(text, file);
  WriteChanges(rom, edit, dryRun, undoPath);
  return 0;
}

int Set(const RomOptions& rom, const SetArguments& set, bool dryRun, const std::string& undoPath) {
  RequireRomToWrite(rom);
  if (!undoPath.empty()) RequireNewOutput(undoPath, rom.force, {rom.rom});
  // All four arguments are turned into numbers before WriteChanges reads the ROM, so a mistyped
  // stat is reported without opening its records.
  const int team = ParseTeam(set.team);
  const int member = ParseMember(set.member);
  const int characteristic = FindCharacteristic(set.stat);
  if (characteristic < 0) throw DataError("'" + set.stat + "' is not a stat (hp, speed, power or defense)");
  const std::uint8_t value = ParseValue(set.value);
  // A single value becomes an edit with one entry, and so gets the same preview, locking and undo
  // patch as an import.
  WriteChanges(rom, {{team, member, characteristic, value}}, dryRun, undoPath);
  return 0;
}

int Diff(const RomOptions& a, const std::string& b) {
  // The second ROM is read with a copy of the first one's options, only the path being replaced,
  // so settings given for one apply to both.
  RomOptions other = a;
  other.rom = b;
  const std::vector<std::string> changes = DescribeChanges(ReadTable(a), ReadTable(other));
  PrintLines(changes);
  // The result tells scripts the outcome, as the diff tool does: 0 when the tables are equal, 1
  // when a value differs.
  return changes.empty() ? 0 : 1;
}

}  // namespace zelvano::cli
