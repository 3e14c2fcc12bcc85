// The page's way into the core: a handful of functions on byte arrays. The ROM lives in the
// in-memory file system and is read and written by the same path-based steps as the window's.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "int_parser.h"
#include "patch_kind.h"
#include "rom_io_error.h"
#include "team_record_io.h"
#include "team_table.h"
#include "team_table_file.h"
#include "whole_file.h"

namespace {

using emscripten::val;

constexpr const char* kRomPath = "/rom.nes";
constexpr const char* kOpenedPath = "/opened.nes";

std::vector<std::uint8_t> Bytes(const val& array) { return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array); }

val ByteArray(const std::vector<std::uint8_t>& bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

void Store(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The window's texts end with a period.
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() > '.') text += '.';
  return text;
}

val Failure(const std::exception& error) {
  val result = val::object();
  result.set("ok", false);
  result.set("error", Sentence(error.what()));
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
  zelvano::RomFileName = kRomPath;
}

// Team `index`'s 20 values through the window's read, or the failure's text.
val ReadTeam(int index) {
  try {
    zelvano::ReadTeamRecord(index);
    val values = val::array();
    for (const std::uint8_t value : zelvano::TeamRecord) values.call<void>("push", value);
    val result = Success();
    result.set("values", values);
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Reads all 20 texts first; only when every one is a number is the record written.
val WriteTeam(int index, const val& texts) {
  try {
    std::vector<std::int32_t> values;
    for (int k = 0; k < zelvano::kTeamRecordSize; ++k) values.push_back(zelvano::StrToInt(texts[k].as<std::string>()));
    zelvano::WriteTeamRecord(index, [&](zelvano::TeamRecordBytes& record) {
      for (int k = 0; k < zelvano::kTeamRecordSize; ++k) record[k] = static_cast<std::uint8_t>(values[k] & 0xFF);
    });
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// A field's text as the project's parser reads it.
val ParseField(const std::string& text) {
  try {
    val result = Success();
    result.set("value", zelvano::StrToInt(text));
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

val RomBytes() { return ByteArray(zelvano::ReadWholeFile(kRomPath)); }

// How many of the 100 team values differ between the ROM as opened and in memory; -1 when
// either is too short to hold them.
int ChangedValues() {
  try {
    const auto before = zelvano::ReadTeamTable(kOpenedPath, zelvano::RomLayout::WithHeader);
    const auto after = zelvano::ReadTeamTable(kRomPath, zelvano::RomLayout::WithHeader);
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
    const auto kind = zelvano::patch::KindNamed(format);
    if (!kind) throw zelvano::patch::PatchError("no patch kind is called " + format);
    result.set("bytes", ByteArray(zelvano::patch::MakePatch(*kind, opened, now)));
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
    Store(kRomPath, zelvano::patch::ApplyPatch(now, patch).target);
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
  emscripten::function("parseField", &ParseField);
  emscripten::function("romBytes", &RomBytes);
  emscripten::function("changedValues", &ChangedValues);
  emscripten::function("makePatch", &MakePatch);
  emscripten::function("applyPatch", &ApplyPatch);
}
