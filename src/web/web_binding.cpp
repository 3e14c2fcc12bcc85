// The page's way into the core, called from its worker: a handful of functions on byte arrays.
// The ROM lives in the in-memory file system, twice at most (as opened, and as edited), and is
// read and written by the core's path-based steps, through an editing session made for the call. The page says each
// time which layout the ROM was opened with and which team it shows, so that nothing here
// outlives a call.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "patch/crc32.h"
#include "core/editing_session.h"
#include "patch/hex.h"
#include "core/message_text.h"
#include "patch/patch_effect.h"
#include "patch/patch_kind.h"
#include "patch/patch_layout.h"
#include "patch/patch_size_limit.h"
#include "core/rom_admission.h"
#include "core/rom_size_limit.h"
#include "patch/sha1.h"
#include "core/team_table.h"
#include "core/team_table_file.h"
#include "host/whole_file.h"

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
// be admitted as a ROM image (small enough, and by the core's rule a ROM with its header or, when
// `headerless`, a dump without one) and hold that team's record. Otherwise the ROM in memory
// stays as it was and the failure's text, naming the file, is returned. On success: the team's
// values, the layout in use in words, and the file's sums (the whole file, and the data after
// the header).
val OpenRom(const val& bytes, const std::string& name, int team, bool headerless) {
  try {
    zelvano::CheckRomSize(bytes["length"].as<double>());
    StoreOwned(kCandidatePath, bytes);
    zelvano::EditingSession candidate(
        Rom(kCandidatePath, headerless), zelvano::Admission::RomImage,
        {"If it is a dump without its 16-byte header, tick Headerless dump and open it again",
         "Untick Headerless dump and open it again"},
        name);
    const zelvano::TeamRecordBytes record = candidate.ShowTeam(team);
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
    zelvano::EditingSession session = zelvano::EditingSession::Resumed(Rom(kRomPath, headerless), std::nullopt);
    result.set("values", Values(session.ShowTeam(team)));
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Writes the 20 texts into team `team` by the checked rule, when the page shows that team's
// values (`shown`, -1 for none): a text that is no number, or a number out of 0 to 255, refuses
// the save and nothing is written. On success, whether the record's bytes changed.
val SaveTeam(int team, int shown, const val& texts, bool headerless) {
  try {
    zelvano::TeamRecordTexts record;
    for (int k = 0; k < zelvano::kTeamRecordSize; ++k) record[k] = texts[k].as<std::string>();
    const zelvano::EditingSession session = zelvano::EditingSession::Resumed(
        Rom(kRomPath, headerless), shown < 0 ? std::nullopt : std::optional<int>(shown));
    std::optional<zelvano::TeamRecordBytes> before;
    if (session.shownTeam() == team) try {
        before = session.file().ReadTeam(team);
      } catch (const std::exception&) {
        // A record that cannot be read now counts as changed once it is written.
      }
    const zelvano::TeamRecordBytes written = session.SaveTeam(team, record, zelvano::ConversionRule::Checked);
    val result = Success();
    result.set("changed", !before || *before != written);
    return result;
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
    const zelvano::EditingSession session = zelvano::EditingSession::Resumed(Rom(kRomPath, headerless), std::nullopt,
                                                                             Rom(kOpenedPath, headerless).ReadTable());
    return static_cast<int>(session.Changes().size());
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

// Whether a patch file of `size` bytes may be read at all; asked before the page reads it.
val CheckPatchSize(double size) {
  try {
    zelvano::patch::CheckPatchFileSize(static_cast<std::uint64_t>(size));
    return Success();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

val Lines(const std::vector<std::string>& lines) {
  val list = val::array();
  for (const std::string& line : lines) list.call<void>("push", line);
  return list;
}

// `patch` put into the ROM in memory where `told` says (or where the core places it), with the
// result's size checked as an opened file's would be.
zelvano::patch::PlacedPatch Placed(const zelvano::ByteString& rom, bool headerless,
                                   const zelvano::patch::ByteView patch,
                                   std::optional<zelvano::patch::Placement> told) {
  zelvano::patch::PlacedPatch placed = zelvano::patch::ApplyToRom(rom, Layout(headerless), patch, told);
  zelvano::CheckRomSize(placed.patched.target.size());
  return placed;
}

// One way of reading a patch, for the user to look at: its name, what it would change, what it
// says of the file it was made for, and "placement" to hand back to ApplyPatch ("" for the
// core's own). A reading that cannot be applied carries its failure's text instead.
val Reading(const zelvano::ByteString& rom, bool headerless, const zelvano::patch::ByteView patch,
            std::optional<zelvano::patch::Placement> told, const std::string& patchName) {
  val reading = val::object();
  reading.set("name", zelvano::patch::ReadingText(told.value_or(zelvano::patch::Placement::AsWritten)));
  reading.set("placement", told ? std::string(zelvano::patch::PlacementName(*told)) : std::string());
  try {
    const zelvano::patch::PlacedPatch placed = Placed(rom, headerless, patch, told);
    try {
      std::vector<std::string> lines =
          zelvano::patch::EffectLines(zelvano::patch::EffectOf(rom, placed.patched.target, Layout(headerless)));
      if (lines.empty()) lines.emplace_back(zelvano::patch::kNoEffectText);
      reading.set("lines", Lines(lines));
    } catch (const zelvano::patch::PatchError& error) {
      // A ROM too short for every record still takes the patch; the user is told why no list.
      reading.set("lines", Lines({zelvano::WithFinalPeriod(error.what())}));
    }
    std::vector<std::string> about;
    // Where the user chose the reading, its name says what it was made on.
    if (placed.reason == zelvano::patch::PlacementReason::Proven)
      if (std::string text = zelvano::patch::PlacementText(placed, patchName); !text.empty())
        about.push_back(std::move(text));
    if (std::string text = zelvano::patch::SourceText(placed, patchName); !text.empty())
      about.push_back(std::move(text));
    reading.set("about", Lines(about));
  } catch (const std::exception& error) {
    reading.set("error", zelvano::WithFinalPeriod(error.what()));
  }
  return reading;
}

// What applying a patch (IPS or BPS, by its signature) to the ROM in memory would do, nothing
// written: "readings" holds the one the core applies (a BPS where its CRC-32 proves, an IPS as
// written) and, for an IPS whose other reading would change the team records differently, that
// one after it, for the user to choose. A patch that cannot be applied at all, or declares sizes
// past the ROM limit, is a failure.
val PreviewPatch(const val& patchBytes, bool headerless, const std::string& patchName) {
  try {
    const std::vector<std::uint8_t> patch = Bytes(patchBytes);
    const auto rom = zelvano::ReadWholeFile(kRomPath);
    const zelvano::patch::PlacedPatch placed = Placed(rom, headerless, patch, std::nullopt);
    val readings = val::array();
    readings.call<void>("push", Reading(rom, headerless, patch, std::nullopt, patchName));
    if (placed.apart) readings.call<void>("push", Reading(rom, headerless, patch, placed.other, patchName));
    val result = Success();
    result.set("readings", readings);
    return result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Applies an IPS or BPS patch, told apart by its signature, to the ROM in memory: where
// `placement` ("as-written", "after-header", "minus-header") says, or for "" where the core
// places it (a BPS where its CRC-32 proves, an IPS as written). A patch that declares sizes past
// the ROM limit is refused before any of its work, and a result too large for a ROM as an opened
// file would be.
val ApplyPatch(const val& patchBytes, bool headerless, const std::string& placement) {
  try {
    const std::vector<std::uint8_t> patch = Bytes(patchBytes);
    const auto now = zelvano::ReadWholeFile(kRomPath);
    const auto placed = Placed(now, headerless, patch, zelvano::patch::PlacementNamed(placement));
    Store(kRomPath, placed.patched.target);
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
  emscripten::function("saveTeam", &SaveTeam);
  emscripten::function("leaveField", &LeaveField);
  emscripten::function("stepField", &StepField);
  emscripten::function("typedFieldCharacters", &TypedFieldCharacters);
  emscripten::function("restoreRom", &RestoreRom);
  emscripten::function("memoryBytes", &MemoryBytes);
  emscripten::function("vocabulary", &Vocabulary);
  emscripten::function("romBytes", &RomBytes);
  emscripten::function("changedValues", &ChangedValues);
  emscripten::function("makePatch", &MakePatch);
  emscripten::function("isPatch", &IsPatch);
  emscripten::function("checkPatchSize", &CheckPatchSize);
  emscripten::function("previewPatch", &PreviewPatch);
  emscripten::function("applyPatch", &ApplyPatch);
}
