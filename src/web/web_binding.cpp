// The page's way into the core: a handful of functions on byte arrays. The ROM lives in the
// in-memory file system and is read and written by the same path-based steps as the window's.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "bps.h"
#include "ips.h"
#include "message_text.h"
#include "team_table.h"
#include "team_table_file.h"
#include "value_conversion.h"
#include "whole_file.h"

namespace {

using emscripten::val;

constexpr const char* kRomPath = "/rom.nes";
constexpr const char* kOpenedPath = "/opened.nes";

// The ROM in memory; the page always opens it at the same path.
const zelvano::TeamTableFile kRom(kRomPath);

std::vector<std::uint8_t> Bytes(const val& array) { return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array); }

val ByteArray(const std::vector<std::uint8_t>& bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

void Store(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

val Failure(const std::exception& error) {
  val result = val::object();
  result.set("ok", false);
  result.set("error", zelvano::WithFinalPeriod(error.what()));
  return result;
}

val Success() {
  val result = val::object();
  result.set("ok", true);
  return result;
}

// Puts a file the user opened into memory as the ROM, and keeps it as opened for patches.
void OpenRom(const val& bytes) {
  const std::vector<std::uint8_t> rom = Bytes(bytes);
  Store(kRomPath, rom);
  Store(kOpenedPath, rom);
}

// Team `index`'s 20 values through the window's read, or the failure's text.
val ReadTeam(int index) {
  try {
    val values = val::array();
    for (const std::uint8_t value : kRom.ReadTeam(index)) values.call<void>("push", value);
    val result = Success();
    result.set("values", values);
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Writes the 20 texts into team `index` by the checked rule: a text that is no number, or a
// number out of 0 to 255, refuses the save and nothing is written.
val WriteTeam(int index, const val& texts) {
  try {
    zelvano::TeamRecordTexts record;
    for (int k = 0; k < zelvano::kTeamRecordSize; ++k) record[k] = texts[k].as<std::string>();
    kRom.WriteTeam(index, [&record](zelvano::TeamRecordBytes& bytes) { bytes = zelvano::CheckedRecord(record); });
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// A field's text once the user leaves it, by the window's rule.
std::string LeaveField(const std::string& text) { return zelvano::FieldTextOnLeaving(text); }

// The core's vocabulary: team names in table order, stat names in record order, members a team.
val Vocabulary() {
  val teams = val::array();
  for (const std::string_view team : zelvano::kTeamNames) teams.call<void>("push", std::string(team));
  val stats = val::array();
  for (const std::string_view stat : zelvano::kCharacteristicNames) stats.call<void>("push", std::string(stat));
  val names = val::object();
  names.set("teams", teams);
  names.set("stats", stats);
  names.set("members", zelvano::kMembersPerTeam);
  return names;
}

// "Nothing saved: ..." for the team the fields were not read from, as the window says it.
std::string NotShownTeam(int index) {
  return zelvano::WithFinalPeriod(zelvano::NotShownTeamText(zelvano::kTeamNames.at(static_cast<std::size_t>(index))));
}

val RomBytes() { return ByteArray(zelvano::ReadWholeFile(kRomPath)); }

// How many of the 100 team values differ between the ROM as opened and in memory; -1 when
// either is too short to hold them.
int ChangedValues() {
  try {
    const auto before = zelvano::TeamTableFile(kOpenedPath).ReadTable();
    const auto after = kRom.ReadTable();
    int changed = 0;
    for (std::size_t t = 0; t < before.size(); ++t)
      for (std::size_t k = 0; k < before[t].size(); ++k) changed += before[t][k] != after[t][k];
    return changed;
  } catch (const std::exception&) {
    return -1;
  }
}

// The patch from the ROM as opened to the ROM in memory: "ips" or "bps".
val MakePatch(const std::string& format) {
  try {
    const auto opened = zelvano::ReadWholeFile(kOpenedPath);
    const auto now = zelvano::ReadWholeFile(kRomPath);
    val result = Success();
    result.set("bytes", ByteArray(format == "ips" ? zelvano::patch::MakeIps(opened, now)
                                                  : zelvano::patch::MakeBps(opened, now)));
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Applies an IPS or BPS patch, told apart by its signature, to the ROM in memory.
val ApplyPatch(const val& patchBytes) {
  try {
    const std::vector<std::uint8_t> patch = Bytes(patchBytes);
    const auto now = zelvano::ReadWholeFile(kRomPath);
    std::vector<std::uint8_t> patched;
    if (zelvano::patch::IsIps(patch)) patched = zelvano::patch::ApplyIps(now, zelvano::patch::ReadIps(patch));
    else if (zelvano::patch::IsBps(patch)) patched = zelvano::patch::ApplyBps(now, patch);
    else throw zelvano::patch::PatchError("not an IPS or BPS patch");
    Store(kRomPath, patched);
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(zelvano) {
  emscripten::function("openRom", &OpenRom);
  emscripten::function("readTeam", &ReadTeam);
  emscripten::function("writeTeam", &WriteTeam);
  emscripten::function("leaveField", &LeaveField);
  emscripten::function("vocabulary", &Vocabulary);
  emscripten::function("notShownTeam", &NotShownTeam);
  emscripten::function("romBytes", &RomBytes);
  emscripten::function("changedValues", &ChangedValues);
  emscripten::function("makePatch", &MakePatch);
  emscripten::function("applyPatch", &ApplyPatch);
}
