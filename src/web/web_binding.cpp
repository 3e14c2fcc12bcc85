// The page's way into the core, called from its worker: a handful of functions on byte arrays. The ROM lives in the
// in-memory file system, twice at most (as opened, and as edited), and is read and written by
// the core's path-based steps. The page says each time which layout the ROM was opened with, so
// that nothing here outlives a call.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "crc32.h"
#include "hex.h"
#include "message_text.h"
#include "patch_kind.h"
#include "rom_admission.h"
#include "rom_size_limit.h"
#include "sha1.h"
#include "team_table.h"
#include "team_table_file.h"
#include "value_conversion.h"
#include "whole_file.h"

namespace {

using emscripten::val;
using zelvano::RomLayout;

constexpr const char* kRomPath = "/rom.nes";              // the ROM as edited
constexpr const char* kOpenedPath = "/opened.nes";        // the ROM as opened, for patches and the count
constexpr const char* kCandidatePath = "/candidate.nes";  // a file being opened, until it is taken

RomLayout Layout(bool headerless) { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }

// The ROM at `path` as the page opened it.
zelvano::TeamTableFile Rom(const char* path, bool headerless) {
  return zelvano::TeamTableFile(path, Layout(headerless));
}

std::vector<std::uint8_t> Bytes(const val& array) {
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

val ByteArray(const std::vector<std::uint8_t>& bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val FileSystem() { return val::module_property("FS"); }

// Hands a JavaScript byte array to the file system as the file's contents, without a copy.
void StoreOwned(const char* path, const val& bytes) {
  val options = val::object();
  options.set("canOwn", true);
  FileSystem().call<void>("writeFile", std::string(path), bytes, options);
}

void Store(const char* path, const std::vector<std::uint8_t>& bytes) {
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

val Values(const zelvano::TeamRecordBytes& record) {
  val values = val::array();
  for (const std::uint8_t value : record) values.call<void>("push", value);
  return values;
}

// Size, CRC-32 and SHA-1 of the file at `path` from byte `from` on, read a piece at a time.
val Sums(const char* path, std::int64_t from) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(from);
  std::vector<std::uint8_t> piece(1 << 16);
  std::uint32_t crc = 0;
  zelvano::patch::Sha1 sha;
  double size = 0;
  while (in) {
    in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    const zelvano::patch::ByteView read(piece.data(), static_cast<std::size_t>(in.gcount()));
    crc = zelvano::patch::Crc32ByTable(read, crc);
    sha.Update(read);
    size += static_cast<double>(read.size());
  }
  val sums = val::object();
  sums.set("size", size);
  sums.set("crc32", zelvano::patch::CrcText(crc));
  sums.set("sha1", zelvano::patch::Sha1Hex(sha.Digest()));
  return sums;
}

// Whether a file of `size` bytes may be opened at all; asked before the page reads it.
val CheckSize(double size) {
  try {
    zelvano::CheckRomSize(static_cast<std::uint64_t>(size));
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Takes the file `name` the user opened as the ROM when it can be opened for team `team`: it must
// be small enough, be admitted by the core's rule as a ROM with its header or, when `headerless`,
// as a dump without one, and hold that team's record. Otherwise the ROM in memory stays as it
// was and the failure's text, naming the file, is returned. On success: the team's values, the
// layout in use in words, and the file's sums (the whole file, and the data after the header).
val OpenRom(const val& bytes, const std::string& name, int team, bool headerless) {
  try {
    zelvano::CheckRomSize(bytes["length"].as<double>());
    StoreOwned(kCandidatePath, bytes);
    const zelvano::LayoutWayOut wayOut{
        "If it is a dump without its 16-byte header, tick Headerless dump and open it again",
        "Untick Headerless dump and open it again"};
    zelvano::AdmittedLayout(name, zelvano::FileHead(kCandidatePath),
                            headerless ? zelvano::LayoutRequest::Headerless : zelvano::LayoutRequest::Usual, wayOut);
    const zelvano::TeamRecordBytes record = Rom(kCandidatePath, headerless).ReadTeam(team);
    val result = Success();
    result.set("values", Values(record));
    result.set("layout", zelvano::WithFinalPeriod(zelvano::LayoutInUseText(name, headerless)));
    result.set("file", Sums(kCandidatePath, 0));
    if (!headerless) result.set("data", Sums(kCandidatePath, zelvano::kInesHeaderSize));
    // Only now is the ROM in memory given up; the copy to edit is made from the one kept as opened.
    std::remove(kRomPath);
    std::remove(kOpenedPath);
    std::rename(kCandidatePath, kOpenedPath);
    StoreOwned(kRomPath, FileSystem().call<val>("readFile", std::string(kOpenedPath)));
    return result;
  } catch (const zelvano::NotAdmittedError& error) {
    std::remove(kCandidatePath);
    return Failure(error);
  } catch (const std::exception& error) {
    // The core's file messages are the window's; the page names the file first.
    std::remove(kCandidatePath);
    return Failure(std::runtime_error(name + ": " + error.what()));
  }
}

// Team `team`'s 20 values, or the failure's text.
val ReadTeam(int team, bool headerless) {
  try {
    val result = Success();
    result.set("values", Values(Rom(kRomPath, headerless).ReadTeam(team)));
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Writes the 20 texts into team `team` by the checked rule: a text that is no number, or a
// number out of 0 to 255, refuses the save and nothing is written.
val WriteTeam(int team, const val& texts, bool headerless) {
  try {
    zelvano::TeamRecordTexts record;
    for (int k = 0; k < zelvano::kTeamRecordSize; ++k) record[k] = texts[k].as<std::string>();
    Rom(kRomPath, headerless).WriteTeam(team, [&record](zelvano::TeamRecordBytes& bytes) {
      bytes = zelvano::CheckedRecord(record);
    });
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// A field's text once the user leaves it, by the window's rule.
std::string LeaveField(const std::string& text) { return zelvano::FieldTextOnLeaving(text); }

// A field's text after Up (`steps` 1) or Down (-1), by the window's rule.
std::string StepField(const std::string& text, int steps) { return zelvano::FieldTextAfterSteps(text, steps); }

// The characters a field takes as typed, as code points, for a locale whose decimal point is
// the code point `decimalPoint` (0 for none).
val TypedFieldCharacters(int decimalPoint) {
  val characters = val::array();
  for (const char32_t character : zelvano::TypedFieldCharacters(static_cast<char32_t>(decimalPoint)))
    characters.call<void>("push", static_cast<int>(character));
  return characters;
}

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
std::string NotShownTeam(int team) {
  return zelvano::WithFinalPeriod(zelvano::NotShownTeamText(zelvano::kTeamNames.at(static_cast<std::size_t>(team))));
}

// Puts back a ROM kept outside the core (in a new instance, after the previous one was given
// up): the bytes as opened and as edited, each handed over without a copy.
void RestoreRom(const val& opened, const val& edited) {
  StoreOwned(kOpenedPath, opened);
  StoreOwned(kRomPath, edited);
}

// The size of the core's memory, which only grows while the instance lives.
double MemoryBytes() { return static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0; }

// The ROM as edited, as a new byte array outside the core's memory.
val RomBytes() { return FileSystem().call<val>("readFile", std::string(kRomPath)); }

// How many of the 100 team values differ between the ROM as opened and in memory; -1 when
// either is too short to hold them.
int ChangedValues(bool headerless) {
  try {
    const auto before = Rom(kOpenedPath, headerless).ReadTable();
    const auto after = Rom(kRomPath, headerless).ReadTable();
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

// True when `head`, a file's first bytes, starts with IPS's or BPS's signature.
bool IsPatch(const val& head) {
  const std::vector<std::uint8_t> bytes = Bytes(head);
  return zelvano::patch::KindOfPatch(bytes).has_value();
}

// Applies an IPS or BPS patch, told apart by its signature, to the ROM in memory; a result too
// large for a ROM is refused as an opened file would be.
val ApplyPatch(const val& patchBytes) {
  try {
    const std::vector<std::uint8_t> patch = Bytes(patchBytes);
    const auto now = zelvano::ReadWholeFile(kRomPath);
    const auto patched = zelvano::patch::ApplyPatch(now, patch).target;
    zelvano::CheckRomSize(patched.size());
    Store(kRomPath, patched);
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(zelvano) {
  emscripten::function("checkSize", &CheckSize);
  emscripten::function("openRom", &OpenRom);
  emscripten::function("readTeam", &ReadTeam);
  emscripten::function("writeTeam", &WriteTeam);
  emscripten::function("leaveField", &LeaveField);
  emscripten::function("stepField", &StepField);
  emscripten::function("typedFieldCharacters", &TypedFieldCharacters);
  emscripten::function("restoreRom", &RestoreRom);
  emscripten::function("memoryBytes", &MemoryBytes);
  emscripten::function("vocabulary", &Vocabulary);
  emscripten::function("notShownTeam", &NotShownTeam);
  emscripten::function("romBytes", &RomBytes);
  emscripten::function("changedValues", &ChangedValues);
  emscripten::function("makePatch", &MakePatch);
  emscripten::function("isPatch", &IsPatch);
  emscripten::function("applyPatch", &ApplyPatch);
}
