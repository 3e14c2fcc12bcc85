/*
 * Checks how a file is recognised by its first bytes, and what follows from that when it is opened
 * as a ROM. Three layers are tested in turn: KindOfHead names the kind from the signature;
 * AdmittedLayout combines a head with the layout asked for and gives a record layout or throws
 * NotAdmittedError; EditingSession and CheckRomImage apply that rule, the one to a file on disk,
 * the other to a size and a head. Refusal texts are compared word for word, so a change of wording
 * shows here.
 */
#include "core/file_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/named_row.h"
#include "patch/patch_kind.h"
#include "core/editing_session.h"
#include "core/rom_admission.h"
#include "host/rom_io_error.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

using testing::Bytes;
using namespace std::string_literals;

// The first bytes of a file: `start`, then `size` bytes in all of a pattern no signature has.
Bytes Head(std::string_view start, std::size_t size = kFileKindHeadSize) {
  // The filler depends on the position alone, 0x44 at index 4 for example, and wraps to 0 at index
  // 192. A start longer than size is kept whole. Signatures with zero bytes need the s suffix:
  // from a plain literal the string_view would end at the first zero.
  Bytes head(start.begin(), start.end());
  for (std::size_t i = head.size(); i < size; ++i) head.push_back(static_cast<std::uint8_t>(0x40 + i));
  return head;
}

struct KindRow {
  const char* name;
  Bytes head;
  FileKind kind;
};
using testing::PrintTo;

class KindOfAHead : public ::testing::TestWithParam<KindRow> {};

TEST_P(KindOfAHead, IsToldByItsSignatureAlone) { EXPECT_EQ(KindOfHead(GetParam().head), GetParam().kind); }

// Works on its own copy, so a head passed in by name would keep its bytes. The index must lie
// inside the head, as it is not checked.
Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// Builds the 14-byte file header of a BMP, whose bytes 6 to 9 are reserved as zero, then writes
// the size of the info header little-endian at 14 to 17: 40 gives 28 00 00 00 in hex. The head
// must therefore reach past byte 17, which the padding of Head has to provide.
Bytes Bitmap(std::uint32_t infoSize) {
  Bytes head = Head("BM\x36\x0C\0\0\0\0\0\0\x36\0\0\0"s);
  for (int i = 0; i < 4; ++i) head[14 + i] = static_cast<std::uint8_t>(infoSize >> (8 * i));
  return head;
}

// Beside the signatures stand near misses that must stay Unknown: BZh0 next to BZh9, WAVE next to
// WEBP after RIFF, 41 next to 40 as the bitmap's info size. InesSignatureAlone has no byte 7 to
// look at and still counts as Ines. The Xz text is split in two because a hex escape takes in
// every hex digit after it, so the 7 would join the FD.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindOfAHead,
    ::testing::Values(
        KindRow{"Ines", Head("NES\x1A\x08\x00\x10\x00"s), FileKind::Ines},
        // NES 2.0 sets bit 3 and clears bit 2 of byte 7; its signature is iNES's.
        KindRow{"Nes20", Head("NES\x1A\x08\x00\x10\x08"s), FileKind::Nes20},
        KindRow{"Nes20MarkWithBitTwoIsIness", Head("NES\x1A\x08\x00\x10\x0C"s), FileKind::Ines},
        KindRow{"InesSignatureAlone", Bytes{'N', 'E', 'S', 0x1A}, FileKind::Ines},
        KindRow{"NesWithoutItsEnd", Head("NES\x1B"s), FileKind::Unknown},
        KindRow{"SignatureCutShort", Bytes{'N', 'E', 'S'}, FileKind::Unknown},
        KindRow{"Empty", Bytes{}, FileKind::Unknown}, KindRow{"Unif", Head("UNIF"s), FileKind::Unif},
        KindRow{"FamicomDiskWithHeader", Head("FDS\x1A"s), FileKind::FamicomDisk},
        KindRow{"FamicomDiskRaw", Head("\x01*NINTENDO-HVC*"s), FileKind::FamicomDisk},
        KindRow{"Zip", Head("PK\x03\x04"s), FileKind::Zip}, KindRow{"EmptyZip", Head("PK\x05\x06"s), FileKind::Zip},
        KindRow{"ZipWithoutItsMark", Head("PK\x01\x02"s), FileKind::Unknown},
        KindRow{"SevenZip", Head("7z\xBC\xAF\x27\x1C"s), FileKind::SevenZip},
        KindRow{"Rar", Head("Rar!\x1A\x07\x01"s), FileKind::Rar},
        KindRow{"Gzip", Head("\x1F\x8B\x08"s), FileKind::Gzip},
        KindRow{"GzipOfAnotherMethod", Head("\x1F\x8B\x07"s), FileKind::Unknown},
        KindRow{"Bzip2", Head("BZh9"s), FileKind::Bzip2},
        KindRow{"BzWithoutABlockSize", Head("BZh0"s), FileKind::Unknown},
        KindRow{"Xz",
                Head("\xFD"
                     "7zXZ\0"s),
                FileKind::Xz},
        KindRow{"Zstandard", Head("\x28\xB5\x2F\xFD"s), FileKind::Zstandard},
        KindRow{"Ips", Head("PATCH"s), FileKind::Ips}, KindRow{"Bps", Head("BPS1"s), FileKind::Bps},
        KindRow{"Ups", Head("UPS1"s), FileKind::Ups}, KindRow{"Xdelta", Head("\xD6\xC3\xC4\0"s), FileKind::Vcdiff},
        KindRow{"Ppf3", Head("PPF30"s), FileKind::Ppf}, KindRow{"Ppf1", Head("PPF10"s), FileKind::Ppf},
        KindRow{"PpfOfNoVersion", Head("PPF40"s), FileKind::Unknown}, KindRow{"ApsGba", Head("APS1"s), FileKind::Aps},
        KindRow{"ApsN64", Head("APS10"s), FileKind::Aps}, KindRow{"Png", Head("\x89PNG\r\n\x1A\n"s), FileKind::Png},
        KindRow{"Jpeg", Head("\xFF\xD8\xFF\xE0"s), FileKind::Jpeg}, KindRow{"Gif", Head("GIF89a"s), FileKind::Gif},
        KindRow{"Bmp", Bitmap(40), FileKind::Bmp}, KindRow{"BmOfNoBitmapHeader", Bitmap(41), FileKind::Unknown},
        KindRow{"BmWithoutZeros", WithByte(Bitmap(40), 7, 1), FileKind::Unknown},
        KindRow{"WebP", Head("RIFF\x10\0\0\0WEBP"s), FileKind::WebP},
        KindRow{"RiffOfSound", Head("RIFF\x10\0\0\0WAVE"s), FileKind::Unknown},
        KindRow{"Pdf", Head("%PDF-1.7"s), FileKind::Pdf},
        KindRow{"HeaderlessDump", Head("\x78\xD8\xA9\x10"s), FileKind::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

// The patch library tells its own patches apart; every patch it makes is named as that patch.
TEST(FileKind, ThePatchLibrarysPatchesAreNamedAsTheirKind) {
  const Bytes source(64, 1);
  Bytes target = source;
  target[9] = 2;
  EXPECT_EQ(KindOfHead(patch::MakePatch(patch::PatchKind::Ips, source, target)), FileKind::Ips);
  EXPECT_EQ(KindOfHead(patch::MakePatch(patch::PatchKind::Bps, source, target)), FileKind::Bps);
  // Here the signature is followed by Head's filler and not by patch records, so KindOfPatch must
  // decide by the signature.
  EXPECT_EQ(patch::KindOfPatch(Head("PATCH"s)), patch::PatchKind::Ips);
  EXPECT_EQ(patch::KindOfPatch(Head("BPS1"s)), patch::PatchKind::Bps);
}

// AdmittedLayout ends a refusal about the header with one of these: the first when the header is
// missing, the second when a file asked for as a dump has one.
const LayoutWayOut kWayOut{"Tick the box.", "Untick the box."};

// An empty error marks an admitted row; layout is compared then and left unread otherwise.
struct AdmissionRow {
  const char* name;
  Bytes head;
  LayoutRequest request;
  RomLayout layout;   // when admitted
  std::string error;  // else the refusal
};

class LayoutAdmission : public ::testing::TestWithParam<AdmissionRow> {};

TEST_P(LayoutAdmission, GivesTheLayoutOrTheRefusal) {
  const AdmissionRow& row = GetParam();
  if (row.error.empty()) {
    EXPECT_EQ(AdmittedLayout("game.nes", row.head, row.request, kWayOut), row.layout);
    return;
  }
  try {
    AdmittedLayout("game.nes", row.head, row.request, kWayOut);
    ADD_FAILURE() << "admitted";
  } catch (const NotAdmittedError& error) {
    EXPECT_EQ(error.what(), row.error);
  }
}

const std::string kNoHeader = "game.nes has no iNES header, so it is not opened as an NES ROM. Tick the box.";
const std::string kHasHeader = "game.nes has an iNES header, so it is not a dump without one. Untick the box.";

// Forced gives WithHeader in each of its rows, a ZIP or a trainer bit included. Otherwise another
// known kind is refused first, by its own name, whether Usual or Headerless was asked for. What
// remains is judged by the signature: Usual needs it, Headerless needs it absent. For a headered
// file taken as Usual, bit 2 of byte 6 picks the layout: 0x14 is binary 0001 0100, so it gives
// WithTrainer, while 0x10 lacks the bit and gives WithHeader.
INSTANTIATE_TEST_SUITE_P(
    Requests, LayoutAdmission,
    ::testing::Values(
        AdmissionRow{"InesAsUsual", Head("NES\x1A\x08\x10\x00"s), LayoutRequest::Usual, RomLayout::WithHeader, ""},
        AdmissionRow{"Nes20AsUsual", Head("NES\x1A\x08\x00\x10\x08"s), LayoutRequest::Usual, RomLayout::WithHeader, ""},
        // Bit 2 of byte 6: a 512-byte trainer lies between the header and the game's data.
        AdmissionRow{"InesWithTrainer", Head("NES\x1A\x08\x10\x04"s), LayoutRequest::Usual, RomLayout::WithTrainer, ""},
        AdmissionRow{"Nes20WithTrainer", Head("NES\x1A\x08\x00\x14\x08"s), LayoutRequest::Usual, RomLayout::WithTrainer,
                     ""},
        AdmissionRow{"TrainerForced", Head("NES\x1A\x08\x10\x04"s), LayoutRequest::Forced, RomLayout::WithHeader, ""},
        // Without the signature byte 6 is the game's own.
        AdmissionRow{"DumpWithTheBitForced", Head("\x78\xD8\x00\x00\x00\x00\x04"s), LayoutRequest::Forced,
                     RomLayout::WithHeader, ""},
        AdmissionRow{"InesAsHeaderless", Head("NES\x1A"s), LayoutRequest::Headerless, {}, kHasHeader},
        AdmissionRow{"Nes20AsHeaderless", Head("NES\x1A\x08\x00\x10\x08"s), LayoutRequest::Headerless, {}, kHasHeader},
        AdmissionRow{"InesForced", Head("NES\x1A"s), LayoutRequest::Forced, RomLayout::WithHeader, ""},
        AdmissionRow{"DumpAsUsual", Head("\x78\xD8"s), LayoutRequest::Usual, {}, kNoHeader},
        AdmissionRow{"EmptyAsUsual", Bytes{}, LayoutRequest::Usual, {}, kNoHeader},
        AdmissionRow{"DumpAsHeaderless", Head("\x78\xD8"s), LayoutRequest::Headerless, RomLayout::Headerless, ""},
        AdmissionRow{"DumpForced", Head("\x78\xD8"s), LayoutRequest::Forced, RomLayout::WithHeader, ""},
        AdmissionRow{"ZipAsUsual",
                     Head("PK\x03\x04"s),
                     LayoutRequest::Usual,
                     {},
                     "game.nes is a ZIP archive, not a ROM: take the .nes out of it first"},
        // Another kind is named as such even when asked for as a dump: no dump starts so.
        AdmissionRow{"ZipAsHeaderless",
                     Head("PK\x03\x04"s),
                     LayoutRequest::Headerless,
                     {},
                     "game.nes is a ZIP archive, not a ROM: take the .nes out of it first"},
        AdmissionRow{"ZipForced", Head("PK\x03\x04"s), LayoutRequest::Forced, RomLayout::WithHeader, ""},
        AdmissionRow{"Gzip",
                     Head("\x1F\x8B\x08"s),
                     LayoutRequest::Usual,
                     {},
                     "game.nes is a gzip-compressed file, not a ROM: decompress it first"},
        AdmissionRow{"Ups",
                     Head("UPS1"s),
                     LayoutRequest::Usual,
                     {},
                     "game.nes is a UPS patch, not a ROM: apply it to the ROM it was made for, then open the result"},
        AdmissionRow{"Xdelta",
                     Head("\xD6\xC3\xC4\0"s),
                     LayoutRequest::Headerless,
                     {},
                     "game.nes is an xdelta (VCDIFF) patch, not a ROM: apply it to the ROM it was made for, then "
                     "open the result"},
        AdmissionRow{"Png",
                     Head("\x89PNG\r\n\x1A\n"s),
                     LayoutRequest::Usual,
                     {},
                     "game.nes is a PNG image, not a ROM: open the game's .nes file instead"},
        AdmissionRow{"Unif",
                     Head("UNIF"s),
                     LayoutRequest::Usual,
                     {},
                     "game.nes is a UNIF image, not a ROM: convert it to an iNES .nes first"}),
    [](const auto& info) { return std::string(info.param.name); });

// An editing session takes its file by the rule from the file's own first bytes, all of a file
// shorter than the head, and names the file as its front end names it.
TEST(AdmittedSession, TakesItsFileByTheRuleFromItsFirstBytes) {
  testing::TempFolder folder;
  const std::string dump = folder / "dump.bin";
  testing::WriteFile(dump, Bytes{0x78, 0xD8});
  EXPECT_NO_THROW(EditingSession(TeamTableFile(dump, RomLayout::Headerless), Admission::InesSignature, kWayOut));
  try {
    // The same file is refused once the layout is WithHeader, and the text carries the name passed
    // in, not the path.
    EditingSession(TeamTableFile(dump), Admission::InesSignature, kWayOut, "game.nes");
    ADD_FAILURE() << "admitted";
  } catch (const NotAdmittedError& error) {
    EXPECT_EQ(error.what(), kNoHeader);
  }
  const std::string zip = folder / "demo.zip";
  testing::WriteFile(zip, Head("PK\x03\x04"s, 40000));
  // The try block is the loop's whole body, so a refusal in the first layout does not keep the
  // second from being tried.
  for (const RomLayout layout : {RomLayout::WithHeader, RomLayout::Headerless}) try {
      EditingSession(TeamTableFile(zip, layout), Admission::RomImage, kWayOut);
      ADD_FAILURE() << "admitted";
    } catch (const NotAdmittedError& error) {
      // With no name passed, the refusal shows the path instead.
      EXPECT_EQ(error.what(), zip + " is a ZIP archive, not a ROM: take the .nes out of it first");
    }
  // AnyFile asks nothing of the content, so even the ZIP is taken.
  EXPECT_NO_THROW(EditingSession(TeamTableFile(zip), Admission::AnyFile, kWayOut));
  // InesSignature has to read the first bytes, so a missing file already fails at construction.
  EXPECT_THROW(EditingSession(TeamTableFile(folder / "absent.nes"), Admission::InesSignature, kWayOut), RomIoError);
}

// What a file is taken as, told from its size and first bytes before it is read whole, is what
// taking it and showing the team says once it is read: the same refusal, first to last.
TEST(AdmittedSession, ItsRefusalIsToldFromTheSizeAndFirstBytesAlone) {
  testing::TempFolder folder;
  const auto headered = [](std::size_t size) {
    Bytes rom = Head("NES\x1A"s, size);
    return rom;
  };
  const std::size_t holdsNekketsu = static_cast<std::size_t>(TeamOffset(0, RomLayout::WithHeader)) + kTeamRecordSize;
  struct Row {
    const char* what;
    Bytes bytes;
    std::uint64_t size;  // grown to it, sparse, when larger than the bytes
    LayoutRequest request;
    int team;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"a ROM that holds the team", headered(holdsNekketsu), holdsNekketsu, LayoutRequest::Usual, 0},
           {"a ROM too short for the team", headered(holdsNekketsu), holdsNekketsu, LayoutRequest::Usual, 1},
           {"a dump that holds it 16 bytes earlier", Head("\x78\xD8"s, holdsNekketsu - 16), holdsNekketsu - 16,
            LayoutRequest::Headerless, 0},
           {"a dump asked for as usual", Head("\x78\xD8"s, holdsNekketsu), holdsNekketsu, LayoutRequest::Usual, 0},
           {"a short ZIP", Head("PK\x03\x04"s, 40), 40, LayoutRequest::Usual, 0},
           {"a ROM asked for as a dump", headered(holdsNekketsu), holdsNekketsu, LayoutRequest::Headerless, 0},
           {"a ROM over the limit", headered(64), (std::uint64_t{64} << 20) + 1, LayoutRequest::Usual, 0},
       }) {
    const std::string path = folder / "game.nes";
    testing::WriteFile(path, row.bytes);
    // Changes nothing where size equals the number of bytes written. In the last row it turns 64
    // bytes into 64 * 1024 * 1024 + 1 = 67108865, the added part being a hole.
    std::filesystem::resize_file(path, row.size);
    // Takes the smaller of the two lengths, so that the end iterator stays inside row.bytes for a
    // file shorter than a head.
    const Bytes head(row.bytes.begin(), row.bytes.begin() + std::min<std::size_t>(row.bytes.size(), kFileKindHeadSize));
    // Turns a step into one text, so that two routes can be compared whatever exception types they
    // throw: the message when it throws, "taken" when it does not.
    const auto refusal = [](const std::function<void()>& step) -> std::string {
      try {
        step();
        return "taken";
      } catch (const std::exception& error) {
        return error.what();
      }
    };
    // A session is given a layout, not a request, so the request is translated; Usual becomes
    // WithHeader.
    const RomLayout layout = row.request == LayoutRequest::Headerless ? RomLayout::Headerless : RomLayout::WithHeader;
    // Either the construction or ShowTeam may throw; the first to do so gives the text, which
    // fixes the order of the refusals.
    const std::string opened = refusal([&] {
      EditingSession(TeamTableFile(path, layout), Admission::RomImage, kWayOut, "game.nes").ShowTeam(row.team);
    });
    // CheckRomImage gets no path and must arrive at the same text, or "taken", without the file.
    // It is given the row's own request, not the layout derived above.
    EXPECT_EQ(refusal([&] { CheckRomImage("game.nes", row.size, head, row.request, kWayOut, row.team); }), opened)
        << row.what;
  }
}

}  // namespace
}  // namespace zelvano
