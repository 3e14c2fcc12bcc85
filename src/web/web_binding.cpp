// The page's way into the core: a handful of functions on byte arrays for the page's own thread,
// and for the worker a WorkerSession, the one editing session it keeps for as long as it lives.
// The ROM lives in the in-memory file system, twice at most (as opened, and as edited), and is
// read and written by the core's path-based steps through that session. The page keeps only what
// it shows, and hands it back only to a new worker, which rebuilds the session from it.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/editing_session.h"
#include "core/message_text.h"
#include "patch/patch_effect.h"
#include "patch/patch_kind.h"
#include "patch/patch_layout.h"
#include "patch/patch_size_limit.h"
#include "core/rom_admission.h"
#include "core/rom_archive.h"
#include "core/rom_info.h"
#include "core/rom_size_limit.h"
#include "core/team_table.h"
#include "core/team_table_file.h"
#include "core/file_kind.h"
#include "host/rom_file.h"
#include "host/whole_file.h"

namespace {

using emscripten::val;
using zelvano::RomLayout;

// The ROM as edited lies in one of two files; the other takes a file being opened, until it is
// taken in its place. The ROM as opened lies beside them, for the patches.
constexpr const char* kRomPaths[] = {"/rom-a.nes", "/rom-b.nes"};
constexpr const char* kOpenedPath = "/opened.nes";

RomLayout Layout(bool headerless) { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }

// The page's ways out of a refusal: its Headerless dump box.
const zelvano::LayoutWayOut kWayOut{
    "If it is a dump without its 16-byte header, tick Headerless dump and open it again",
    "Untick Headerless dump and open it again", ""};

std::vector<std::uint8_t> Bytes(const val& array) {
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

val ByteArray(const std::vector<std::uint8_t>& bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val FileSystem() { return val::module_property("FS"); }

val ReadFileBytes(const std::string& path) { return FileSystem().call<val>("readFile", path); }

// Hands a JavaScript byte array to the file system as the file's contents, without a copy.
void StoreOwned(const std::string& path, const val& bytes) {
  val options = val::object();
  options.set("canOwn", true);
  FileSystem().call<void>("writeFile", path, bytes, options);
}

// Gives the file system a copy of `bytes` as the file's contents.
void Store(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FileSystem().call<void>("writeFile", path, ByteArray(bytes));
}

// A sentence that names a file, as the page takes it: { name, rest }, the page drawing the name.
val Message(const zelvano::FileMessage& message) {
  val parts = val::object();
  parts.set("name", message.name);
  parts.set("rest", zelvano::WithFinalPeriod(message.rest));
  return parts;
}

val Failure(const val& error) {
  val result = val::object();
  result.set("ok", false);
  result.set("error", error);
  return result;
}

val Failure(const std::exception& error) { return Failure(val(zelvano::WithFinalPeriod(error.what()))); }

// A failure about the file `name`.
val Failure(const std::string& name, const std::exception& error) {
  return Failure(Message(zelvano::AboutFile(name, error.what())));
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

// Size, CRC-32 and SHA-1, as the page shows them.
val Sums(const zelvano::FileSums& fileSums) {
  val sums = val::object();
  sums.set("size", static_cast<double>(fileSums.size));
  sums.set("crc32", fileSums.crc32);
  sums.set("sha1", fileSums.sha1);
  return sums;
}

// What the ROM is, in the words `info` prints, but for its name and the sums shown beside them.
val Described(const zelvano::RomInfo& info) {
  val lines = val::array();
  for (const zelvano::InfoLine& line : zelvano::InfoLines(info)) {
    if (line.key == "file" || line.key.starts_with("file.") || line.key.starts_with("data.")) continue;
    val shown = val::object();
    shown.set("label", line.label);
    shown.set("text", line.text);
    lines.call<void>("push", shown);
  }
  return lines;
}

// Whether the file `name` of `size` bytes, whose first bytes are `head` (fileHeadSize of them, or
// all of a shorter file), can be opened for team `team`, told before it is read whole: the
// failure is the one opening it would give.
val CheckOpening(const val& head, const std::string& name, double size, int team, bool headerless) {
  try {
    const std::vector<std::uint8_t> first = Bytes(head);
    // An archive is read whole, as a ROM is, and what it holds is told once it has been.
    if (zelvano::IsRomArchive(zelvano::KindOfHead(first))) {
      zelvano::CheckRomSize(static_cast<std::uint64_t>(size));
      return Success();
    }
    zelvano::CheckRomImage(name, static_cast<std::uint64_t>(size), first,
                           headerless ? zelvano::LayoutRequest::Headerless : zelvano::LayoutRequest::Usual, kWayOut,
                           team);
    return Success();
  } catch (const zelvano::NotAdmittedError& error) {
    return Failure(Message(error.message()));
  } catch (const std::exception& error) {
    return Failure(name, error);
  }
}

// Whether a patch `name` of `size` bytes whose first bytes (patchStartSize of them, or all of a
// shorter patch) are `head` is refused before it is read whole, and why.
val CheckPatchStart(const val& head, double size, const std::string& name) {
  try {
    zelvano::patch::CheckPatchStart(Bytes(head), static_cast<std::uint64_t>(size));
    return Success();
  } catch (const std::exception& error) {
    return Failure(name, error);
  }
}

// A file name as the page shows it, its bidirectional controls written out.
std::string ShownName(const std::string& name) { return zelvano::ShownName(name); }

// What the page says of the file `name` in its own words, as the core words every such sentence.
val AboutFile(const std::string& name, const std::string& text) { return Message(zelvano::AboutFile(name, text)); }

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

// The size of the core's memory, which only grows while the instance lives.
double MemoryBytes() { return static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0; }

// True when `head`, a file's first bytes, starts with IPS's or BPS's signature.
bool IsPatch(const val& head) {
  const std::vector<std::uint8_t> bytes = Bytes(head);
  return zelvano::patch::KindOfPatch(bytes).has_value();
}

val Lines(const std::vector<std::string>& lines) {
  val list = val::array();
  for (const std::string& line : lines) list.call<void>("push", line);
  return list;
}

// `patch` put into `rom`, a file of `layout`, where `told` says (or where the core places it),
// with the result's size checked as an opened file's would be.
zelvano::patch::PlacedPatch Placed(const zelvano::ByteString& rom, RomLayout layout,
                                   const zelvano::patch::ByteView patch,
                                   std::optional<zelvano::patch::Placement> told) {
  zelvano::patch::PlacedPatch placed = zelvano::patch::ApplyToRom(rom, layout, patch, told);
  zelvano::CheckRomSize(placed.patched.target.size());
  return placed;
}

// The layout a patched ROM is read in from then on, as its own header says; throws PatchError
// when it is too short to hold the team records there.
RomLayout PatchedLayout(const zelvano::patch::PlacedPatch& placed) {
  const RomLayout layout = zelvano::patch::LayoutOfRom(placed.patched.target);
  zelvano::patch::TableOfBytes(placed.patched.target, layout);
  return layout;
}

// One way of reading a patch, for the user to look at: its name, what it would change, what it
// says of the file it was made for, and "placement" to hand back to applyPatch ("" for the core's
// own). A reading that cannot be applied carries its failure's text instead.
val Reading(const zelvano::ByteString& rom, RomLayout layout, const zelvano::patch::ByteView patch,
            std::optional<zelvano::patch::Placement> told, const std::string& patchName) {
  val reading = val::object();
  reading.set("name", zelvano::patch::ReadingText(told.value_or(zelvano::patch::Placement::AsWritten)));
  reading.set("placement", told ? std::string(zelvano::patch::PlacementName(*told)) : std::string());
  try {
    const zelvano::patch::PlacedPatch placed = Placed(rom, layout, patch, told);
    const RomLayout after = PatchedLayout(placed);
    try {
      std::vector<std::string> lines =
          zelvano::patch::EffectLines(zelvano::patch::EffectOf(rom, layout, placed.patched.target, after));
      if (lines.empty()) lines.emplace_back(zelvano::patch::kNoEffectText);
      reading.set("lines", Lines(lines));
    } catch (const zelvano::patch::PatchError& error) {
      // A ROM in memory too short for every record may take a patch that gives it them all; the
      // user is told why no list.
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

// The worker's one editing session over the ROM in memory, from the first file it takes for as
// long as the worker lives, which makes it and holds it. Each call answers { ok: true, ... } or { ok: false, error },
// the error a text or, when it names a file, { name, rest }.
class WorkerSession {
public:
  // Takes the file `name` the user opened as the ROM when it can be opened for team `team`: it
  // must be admitted as a ROM image (small enough, and by the core's rule a ROM with its header
  // or, when `headerless`, a dump without one; its records after a trainer the header declares)
  // and hold that team's record. A ZIP archive or a gzip file is opened for the ROM inside it
  // (`member`, or the one its content tells; where it holds several, the failure carries
  // "choices", their names). Otherwise the ROM in memory stays as it was and the failure, naming
  // the file, is returned. On success: the ROM's name ("game.zip:Game (J).nes") and the name to
  // save it under, the team's values, the layout in use, what the ROM is (the lines `info`
  // prints), its sums (the whole file, and the data after the header) and the count of changed
  // values.
  val Open(const val& bytes, const std::string& name, int team, bool headerless, const std::string& member) {
    const std::string candidate = kRomPaths[session_.file().path() == kRomPaths[0] ? 1 : 0];
    std::string shown = name;
    try {
      StoreOwned(candidate, bytes);
      zelvano::ArchivedRom archived;
      const zelvano::FileKind kind = zelvano::KindOfHead(zelvano::ReadFileStart(candidate, zelvano::kFileKindHeadSize));
      if (zelvano::IsRomArchive(kind)) {
        archived = zelvano::TakeRomOut(
            candidate, name, kind,
            {member, headerless ? zelvano::LayoutRequest::Headerless : zelvano::LayoutRequest::Usual},
            "pick one to open", zelvano::SystemHost());
        // From here on the ROM taken out is the file being opened.
        Store(candidate, archived.bytes);
        archived.bytes = {};
        shown = archived.name;
      }
      zelvano::EditingSession taken(zelvano::TeamTableFile(candidate, Layout(headerless)), zelvano::Admission::RomImage,
                                    kWayOut, shown);
      const zelvano::TeamRecordBytes record = taken.ShowTeam(team);
      zelvano::RomInfo info = zelvano::DescribeRom(candidate, taken.file().layout(), zelvano::SystemHost());
      info.name = shown;
      if (!archived.member.empty()) info.archive = name;
      info.member = archived.member;
      val result = Success();
      result.set("values", Values(record));
      result.set("name", shown);
      result.set("saveName", archived.member.empty() ? name : zelvano::RomFileNameOfMember(archived.member));
      // The header may have put the records after a trainer it declares.
      result.set("layout", Message(zelvano::LayoutInUseText(shown, taken.file().layout())));
      result.set("info", Described(info));
      result.set("file", Sums(info.file));
      if (info.data) result.set("data", Sums(*info.data));
      // Only now is the ROM in memory given up; the copy kept as opened is made from the file taken.
      std::remove(session_.file().path().c_str());
      std::remove(kOpenedPath);
      session_ = std::move(taken);
      openedLayout_ = session_.file().layout();
      StoreOwned(kOpenedPath, ReadFileBytes(candidate));
      result.set("count", CountText());
      return result;
    } catch (const zelvano::SeveralRomsError& error) {
      std::remove(candidate.c_str());
      val failure = Failure(Message(error.message()));
      val choices = val::array();
      for (const std::string& choice : error.names()) choices.call<void>("push", choice);
      failure.set("choices", choices);
      return failure;
    } catch (const zelvano::NotAdmittedError& error) {
      std::remove(candidate.c_str());
      return Failure(Message(error.message()));
    } catch (const std::exception& error) {
      // The core's file messages are the window's; the page names the file first.
      if (session_.file().path() != candidate) std::remove(candidate.c_str());
      return Failure(shown, error);
    }
  }

  // Team `team`'s 20 values, now shown.
  val ReadTeam(int team) {
    try {
      val result = Success();
      result.set("values", Values(session_.ShowTeam(team)));
      return result;
    } catch (const std::exception& error) {
      return Failure(error);
    }
  }

  // Writes the 20 texts into team `team` by the checked rule, when its values are the ones shown:
  // a text that is no number, or a number out of 0 to 255, refuses the save and nothing is
  // written. On success, whether the record's bytes changed, and the count of changed values.
  val SaveTeam(int team, const val& texts) {
    try {
      zelvano::TeamRecordTexts record;
      for (int k = 0; k < zelvano::kTeamRecordSize; ++k) record[k] = texts[k].as<std::string>();
      const zelvano::SavedRecord saved = session_.SaveTeam(team, record, zelvano::ConversionRule::Checked);
      val result = Success();
      result.set("changed", saved.changed);
      result.set("count", CountText());
      return result;
    } catch (const std::exception& error) {
      return Failure(error);
    }
  }

  // The patch from the ROM as opened to the ROM in memory: "ips" or "bps".
  val MakePatch(const std::string& format) const {
    try {
      const auto opened = zelvano::ReadWholeFile(kOpenedPath);
      const auto now = zelvano::ReadWholeFile(session_.file().path());
      val result = Success();
      const auto kind = zelvano::patch::KindNamed(format);
      if (!kind) throw zelvano::patch::PatchError("no patch kind is called " + format);
      result.set("bytes", ByteArray(zelvano::patch::MakePatch(*kind, opened, now)));
      return result;
    } catch (const std::exception& error) {
      return Failure(error);
    }
  }

  // What applying the patch `patchName` (IPS or BPS, by its signature) to the ROM in memory would
  // do, nothing written: "readings" holds the one the core applies (a BPS where its CRC-32 proves,
  // an IPS as written) and, for an IPS whose other reading would change the team records
  // differently, that one after it, for the user to choose. A patch that cannot be applied at all,
  // declares sizes past the ROM limit, or leaves no reading whose result holds the team records,
  // is a failure.
  val PreviewPatch(const val& patchBytes, const std::string& patchName) const {
    try {
      const std::vector<std::uint8_t> patch = Bytes(patchBytes);
      const auto rom = zelvano::ReadWholeFile(session_.file().path());
      const RomLayout layout = session_.file().layout();
      const zelvano::patch::PlacedPatch placed = Placed(rom, layout, patch, std::nullopt);
      val readings = val::array();
      if (placed.apart) {
        readings.call<void>("push", Reading(rom, layout, patch, std::nullopt, patchName));
        readings.call<void>("push", Reading(rom, layout, patch, placed.other, patchName));
        // With neither reading to apply, the patch is refused as written.
        if (readings[0].hasOwnProperty("error") && readings[1].hasOwnProperty("error")) PatchedLayout(placed);
      } else {
        PatchedLayout(placed);
        readings.call<void>("push", Reading(rom, layout, patch, std::nullopt, patchName));
      }
      val result = Success();
      result.set("readings", readings);
      return result;
    } catch (const std::exception& error) {
      return Failure(patchName, error);
    }
  }

  // Applies the patch `patchName`, IPS or BPS by its signature, to the ROM in memory, placed by
  // the core's rule: where `placement` says ("as-written", "after-header", "minus-header"), or for
  // "" where the core places it (a BPS where its CRC-32 proves, an IPS as written). A patch that
  // declares sizes past the ROM limit is refused before any of its work, a result too large for a
  // ROM as an opened file would be, and one too short for the team records. The patched ROM is read in the layout its
  // own header gives it from then on. On success, that layout ("headerless", and in words naming the ROM `romName`) and
  // the count of changed values; the page then reads the team it shows again.
  val ApplyPatch(const val& patchBytes, const std::string& patchName, const std::string& placement,
                 const std::string& romName) {
    try {
      const std::vector<std::uint8_t> patch = Bytes(patchBytes);
      const auto now = zelvano::ReadWholeFile(session_.file().path());
      const auto placed = Placed(now, session_.file().layout(), patch, zelvano::patch::PlacementNamed(placement));
      const RomLayout after = PatchedLayout(placed);
      Store(session_.file().path(), placed.patched.target);
      if (after != session_.file().layout()) Relayout(after);
      val result = Success();
      result.set("headerless", after == RomLayout::Headerless);
      result.set("layout", Message(zelvano::LayoutInUseText(romName, after)));
      result.set("count", CountText());
      return result;
    } catch (const std::exception& error) {
      return Failure(patchName, error);
    }
  }

  // The ROM as edited, as a new byte array outside the core's memory.
  val RomBytes() const { return ReadFileBytes(session_.file().path()); }

  // Rebuilds the session in a new worker, after the previous one was given up, from what the
  // page kept: the bytes as opened and as edited (each handed over without a copy), the layout
  // the ROM was opened in and the one it is read in now (a patch may have given it or taken away
  // its header; a look at each file finds a trainer its header declares again), and the team whose
  // values it shows (none when not a number).
  void Restore(const val& opened, const val& edited, bool openedHeaderless, bool headerless, const val& team) {
    StoreOwned(kOpenedPath, opened);
    StoreOwned(kRomPaths[0], edited);
    zelvano::FileOpening opening = zelvano::TeamTableFile(kOpenedPath, Layout(openedHeaderless)).ReadOpening();
    openedLayout_ = opening.layout;
    const RomLayout now = zelvano::TeamTableFile(kRomPaths[0], Layout(headerless)).ReadOpening().layout;
    session_ = zelvano::EditingSession(zelvano::TeamTableFile(kRomPaths[0], now), std::move(opening),
                                       zelvano::Admission::AnyFile);
    if (!team.isNumber()) return;
    try {
      session_.ShowTeam(team.as<int>());
    } catch (const std::exception&) {
      // No team is shown then, and a save says so.
    }
  }

private:
  // Goes on reading the ROM in memory in `layout`, its records as opened read as they were opened.
  // No team is shown until the page reads one again.
  void Relayout(RomLayout layout) {
    session_ = zelvano::EditingSession(zelvano::TeamTableFile(session_.file().path(), layout),
                                       zelvano::TeamTableFile(kOpenedPath, openedLayout_).ReadOpening(),
                                       zelvano::Admission::AnyFile);
  }

  // "1 value changed", "2 values changed", or "" when the ROM as opened or in memory is too short
  // to hold the records.
  std::string CountText() const {
    try {
      return zelvano::ChangedCountText(session_.Changes().size());
    } catch (const std::exception&) {
      return "";
    }
  }

  zelvano::EditingSession session_;
  RomLayout openedLayout_ = RomLayout::WithHeader;  // the layout the ROM as opened was taken in
};

}  // namespace

EMSCRIPTEN_BINDINGS(zelvano) {
  emscripten::constant("fileHeadSize", static_cast<int>(zelvano::kFileKindHeadSize));
  emscripten::constant("patchStartSize", static_cast<int>(zelvano::patch::kPatchStartSize));
  emscripten::function("checkOpening", &CheckOpening);
  emscripten::function("checkPatchStart", &CheckPatchStart);
  emscripten::function("shownName", &ShownName);
  emscripten::function("aboutFile", &AboutFile);
  emscripten::function("leaveField", &LeaveField);
  emscripten::function("stepField", &StepField);
  emscripten::function("typedFieldCharacters", &TypedFieldCharacters);
  emscripten::function("vocabulary", &Vocabulary);
  emscripten::function("memoryBytes", &MemoryBytes);
  emscripten::function("isPatch", &IsPatch);
  emscripten::class_<WorkerSession>("WorkerSession")
      .constructor<>()
      .function("open", &WorkerSession::Open)
      .function("readTeam", &WorkerSession::ReadTeam)
      .function("saveTeam", &WorkerSession::SaveTeam)
      .function("makePatch", &WorkerSession::MakePatch)
      .function("previewPatch", &WorkerSession::PreviewPatch)
      .function("applyPatch", &WorkerSession::ApplyPatch)
      .function("romBytes", &WorkerSession::RomBytes)
      .function("restore", &WorkerSession::Restore);
}
