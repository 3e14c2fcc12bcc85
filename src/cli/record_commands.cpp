#include "record_commands.h"

#include <iostream>
#include <optional>
#include <vector>

#include "csv_format.h"
#include "data_error.h"
#include "ips.h"
#include "json_format.h"
#include "table_edit.h"
#include "table_view.h"
#include "text_format.h"

namespace zelvano::cli {

namespace {

enum class Format { Text, Csv, Json };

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

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::cout << line << '\n';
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
    rom.file().WriteTableChanges(before, after);
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const TableWriteError& error) {
    throw DataError(rom.rom + ": " + error.what());
  }
}

std::string ReadText(const std::string& path) {
  const ByteString bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), true);
}

std::string Written(const TeamTable& table, Format format) {
  switch (format) {
    case Format::Csv: return WriteCsvTable(table);
    case Format::Json: return WriteJsonTable(table);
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
  for (int team = 0; team < kTeamCount; ++team) std::cout << (team ? "\n" : "") << ShowTeam(table, team);
  return 0;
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
    throw UsageError("cannot tell the format of " + file +
                     " from its name (.txt, .csv, .json); give --format text|csv|json");
  const std::string text = ReadText(file);
  const TableEdit edit = *format == Format::Csv    ? ReadCsvTable(text, file)
                         : *format == Format::Json ? ReadJsonTable(text, file)
                                                   : ReadTextTable(text, file);
  const TeamTable before = ReadTable(rom);
  WriteChanges(rom, before, Applied(before, edit), dryRun, undoPath);
  return 0;
}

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

}  // namespace zelvano::cli
