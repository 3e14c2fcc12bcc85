/*
 * Runs editing sessions against ROM files on disk and compares the bytes before and after. A
 * session first takes its file by an admission rule; then either ShowTeam reads one record and
 * SaveTeam writes it from texts, or Update writes a list of single values after a callback has
 * seen the changes. SaveTeam depends on the last ShowTeam having succeeded for that same team,
 * while Update needs no shown team. Changes and TableAsOpened look back to the file as it was
 * taken. Where the number of file openings matters, a FaultyHost counts them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editing_session.h"
#include "support/faulty_host.h"
#include "core/message_text.h"
#include "support/named_row.h"
#include "core/portrait_path.h"
#include "rom_access_fixture.h"
#include "core/rom_size_limit.h"

namespace zelvano {
namespace {

using testing::PrintTo;

using testing::Bytes;
using testing::kTableEnd;
using testing::Pattern;
using testing::ReadFile;
using testing::WriteFile;

constexpr const char* kNoHeader = "no header here";
const LayoutWayOut kWayOut{kNoHeader, "a header here"};

// A ROM of `size` bytes, the pattern after an iNES signature (or none).
Bytes RomBytes(std::size_t size, bool signature) {
  Bytes rom = Pattern(size);
  if (signature && size >= 4) rom[0] = 'N', rom[1] = 'E', rom[2] = 'S', rom[3] = 0x1A;
  return rom;
}

// The session's outcome on being opened: "ok", or the refusal's text, named by its kind.
std::string OpenOutcome(const std::string& path, RomLayout layout, Admission admission) {
  // Only the construction is under test, and the session is given the name game.nes, so a refusal
  // shows that in place of the path. An exception of another type is not caught here and fails the
  // test.
  try {
    EditingSession session(TeamTableFile(path, layout), admission, kWayOut, "game.nes");
    return "ok";
  } catch (const NotAdmittedError& error) {
    return std::string("not admitted: ") + error.what();
  } catch (const RomSizeError&) {
    return "too large";
  } catch (const RomIoError& error) {
    return std::string("file: ") + error.what();
  }
}

struct AdmissionRow {
  const char* name;
  Bytes bytes;
  bool sparseOverLimit;  // the file is made one byte over the size limit, as a hole
  RomLayout layout;
  Admission admission;
  std::string outcome;
};

class SessionAdmission : public testing::RomAccess, public ::testing::WithParamInterface<AdmissionRow> {};

TEST_P(SessionAdmission, TakesOrRefusesTheFile) {
  const AdmissionRow& row = GetParam();
  WriteFile(romPath_, row.bytes);
  // Growing the file keeps its first bytes, so the signature still stands and the size alone can
  // bring a refusal. The content check below is skipped for such a row, since the file no longer
  // equals row.bytes.
  if (row.sparseOverLimit) std::filesystem::resize_file(romPath_, kMaxRomSize + 1);
  EXPECT_EQ(OpenOutcome(romPath_, row.layout, row.admission), row.outcome);
  // Admission never writes.
  if (!row.sparseOverLimit) {
    EXPECT_EQ(ReadFile(romPath_), row.bytes);
  }
}

const std::string kRefused =
    std::string("not admitted: game.nes has no iNES header, so it is not opened as an NES ROM. ") + kNoHeader;

// Read the rows against each other: the file over the limit is too large for RomImage yet fine for
// InesSignature, and the file with no signature passes for AnyFile and for the Headerless layout,
// but not for WithHeader under InesSignature or RomImage.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionAdmission,
    ::testing::Values(
        AdmissionRow{"AnyFileTakesAFileWithoutSignature", RomBytes(kTableEnd, false), false, RomLayout::WithHeader,
                     Admission::AnyFile, "ok"},
        AdmissionRow{"AnyFileTakesAnEmptyFile", {}, false, RomLayout::WithHeader, Admission::AnyFile, "ok"},
        AdmissionRow{"SignatureTakesARom", RomBytes(kTableEnd, true), false, RomLayout::WithHeader,
                     Admission::InesSignature, "ok"},
        AdmissionRow{"SignatureTakesARomTooShortForTheRecords", RomBytes(64, true), false, RomLayout::WithHeader,
                     Admission::InesSignature, "ok"},
        AdmissionRow{"SignatureRefusesAFileWithout", RomBytes(kTableEnd, false), false, RomLayout::WithHeader,
                     Admission::InesSignature, kRefused},
        AdmissionRow{"SignatureRefusesThreeBytesOfIt", Bytes{'N', 'E', 'S'}, false, RomLayout::WithHeader,
                     Admission::InesSignature, kRefused},
        AdmissionRow{
            "SignatureRefusesAnEmptyFile", {}, false, RomLayout::WithHeader, Admission::InesSignature, kRefused},
        AdmissionRow{"HeaderlessNeedsNoSignature", RomBytes(kTableEnd, false), false, RomLayout::Headerless,
                     Admission::InesSignature, "ok"},
        AdmissionRow{"RomImageRefusesAFileWithout", RomBytes(kTableEnd, false), false, RomLayout::WithHeader,
                     Admission::RomImage, kRefused},
        AdmissionRow{"RomImageRefusesAFileOverTheLimit", RomBytes(kTableEnd, true), true, RomLayout::WithHeader,
                     Admission::RomImage, "too large"},
        AdmissionRow{"SignatureAloneTakesAFileOverTheLimit", RomBytes(kTableEnd, true), true, RomLayout::WithHeader,
                     Admission::InesSignature, "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the fixture without a parameter, so GetParam must not be called here.
TEST_F(SessionAdmission, AMissingFileIsTheFilesOwnFailure) {
  EXPECT_EQ(OpenOutcome(folder_ / "none.nes", RomLayout::WithHeader, Admission::InesSignature), "file: File not found");
  // The window's admission does not look at the file: its first read fails instead.
  EXPECT_EQ(OpenOutcome(folder_ / "none.nes", RomLayout::WithHeader, Admission::AnyFile), "ok");
}

// Gives each test a ROM on disk equal to rom_, so comparing the file with rom_ shows whether
// anything was written. rom_ carries the iNES signature, which lets the same file pass AnyFile,
// InesSignature and RomImage alike.
class Session : public testing::RomAccess {
protected:
  void SetUp() override { WriteFile(romPath_, rom_); }

  // The byte at team `team`'s record position k (1 to 20) in the file as it is now.
  int FileByte(int team, int k, RomLayout layout = RomLayout::WithHeader) const {
    // Reads the whole file again on each call, so it sees a save at once; an old value must be
    // fetched before the save. k counts from 1: k = 1 is the byte at TeamOffset itself.
    return ReadFile(romPath_)[static_cast<std::size_t>(TeamOffset(team, layout) + k - 1)];
  }

  // Fills the fields with 7 and puts the value under test in the first, so the record to expect
  // after a save is known in full.
  static TeamRecordTexts Texts(const std::string& first) {
    TeamRecordTexts texts;
    texts.fill("7");
    texts[0] = first;
    return texts;
  }

  Bytes rom_ = RomBytes(kTableEnd + 16, true);
};

TEST_F(Session, ShowsATeamFromEachLayout) {
  // AnyFile does not check the signature, so one file can be read in both layouts; the layout
  // alone moves the offsets.
  for (const RomLayout layout : {RomLayout::WithHeader, RomLayout::Headerless}) {
    EditingSession session(TeamTableFile(romPath_, layout), Admission::AnyFile);
    EXPECT_FALSE(session.shownTeam().has_value());
    const TeamRecordBytes record = session.ShowTeam(3);
    EXPECT_EQ(session.shownTeam(), 3);
    for (int k = 1; k <= kTeamRecordSize; ++k) EXPECT_EQ(record[k - 1], FileByte(3, k, layout)) << k;
  }
}

TEST_F(Session, AFailedReadShowsNoTeamAndRefusesTheSave) {
  EditingSession session(TeamTableFile(romPath_), Admission::AnyFile);
  session.ShowTeam(0);
  // Cuts the file 5 bytes into team 4's record, so the read finds 5 of its 20 bytes.
  std::filesystem::resize_file(romPath_, static_cast<std::uintmax_t>(TeamOffset(4)) + 5);
  EXPECT_THROW(session.ShowTeam(4), RomIoError);
  EXPECT_FALSE(session.shownTeam().has_value());
  const Bytes before = ReadFile(romPath_);
  try {
    // Team 0 was shown earlier, but the failed read of team 4 cleared that, so the session refuses
    // to write it. The message names the team asked for, Nekketsu.
    session.SaveTeam(0, Texts("1"), ConversionRule::SavedField);
    ADD_FAILURE() << "saved";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), NotShownTeamText("Nekketsu"));
  }
  EXPECT_EQ(ReadFile(romPath_), before);
}

TEST_F(Session, SavesOnlyTheTeamShown) {
  EditingSession session(TeamTableFile(romPath_), Admission::AnyFile);
  session.ShowTeam(1);
  EXPECT_THROW(session.SaveTeam(2, Texts("1"), ConversionRule::Checked), std::runtime_error);
  EXPECT_EQ(ReadFile(romPath_), rom_);
  session.SaveTeam(1, Texts("9"), ConversionRule::Checked);
  Bytes expected = rom_;
  // A save writes all 20 bytes of the record and nothing outside them: 9 from the first text, then
  // nineteen sevens.
  for (int k = 1; k <= kTeamRecordSize; ++k) expected[static_cast<std::size_t>(TeamOffset(1) + k - 1)] = k == 1 ? 9 : 7;
  EXPECT_EQ(ReadFile(romPath_), expected);
}

struct ConversionRow {
  const char* name;
  std::string text;
  ConversionRule rule;
  // An int, so that -1 can stand outside the byte range 0 to 255.
  int saved;  // the byte saved, or -1 when the save is refused and nothing is written
};

class SessionConversion : public Session, public ::testing::WithParamInterface<ConversionRow> {};

TEST_P(SessionConversion, SavesByTheNamedRule) {
  const ConversionRow& row = GetParam();
  EditingSession session(TeamTableFile(romPath_), Admission::AnyFile);
  session.ShowTeam(2);
  if (row.saved < 0) {
    // A text that does not convert stops the save before the write, so the file is still rom_.
    EXPECT_THROW(session.SaveTeam(2, Texts(row.text), row.rule), ValueTextError);
    EXPECT_EQ(ReadFile(romPath_), rom_);
  } else {
    session.SaveTeam(2, Texts(row.text), row.rule);
    EXPECT_EQ(FileByte(2, 1), row.saved);
    EXPECT_EQ(FileByte(2, 20), 7);
  }
}

// One text, two rules: 300 is saved as 300 - 256 = 44 under SavedField and refused under Checked.
// SavedField forgives the range, but not text that is no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionConversion,
    ::testing::Values(ConversionRow{"SavedFieldKeepsTheLowByte", "300", ConversionRule::SavedField, 300 - 256},
                      ConversionRow{"SavedFieldTakesHex", "$ff", ConversionRule::SavedField, 255},
                      ConversionRow{"SavedFieldRefusesText", "abc", ConversionRule::SavedField, -1},
                      ConversionRow{"CheckedRefusesOutOfRange", "300", ConversionRule::Checked, -1},
                      ConversionRow{"CheckedRefusesNegative", "-1", ConversionRule::Checked, -1},
                      ConversionRow{"CheckedTakesTheTop", "255", ConversionRule::Checked, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, ChangesAreCountedAgainstTheFileAsOpened) {
  EditingSession session(TeamTableFile(romPath_), Admission::InesSignature, kWayOut);
  EXPECT_TRUE(session.Changes().empty());
  TeamRecordTexts texts;
  const TeamRecordBytes was = session.ShowTeam(4);
  for (int k = 1; k <= kTeamRecordSize; ++k) texts[k - 1] = std::to_string(was[k - 1]);
  // The remainder keeps the new value a byte: 255 becomes 0, where 256 would be refused under
  // Checked.
  texts[5] = std::to_string((was[5] + 1) % 256);  // member 2's SPEED
  session.SaveTeam(4, texts, ConversionRule::Checked);
  const std::vector<ValueChange> changes = session.Changes();
  ASSERT_EQ(changes.size(), 1u);
  // Index 5 is the second field of member 2, as each member has four fields: (2 - 1) * 4 + 1 = 5.
  // The change lists the team, the member counted from 1, the field counted from 0, the old value
  // and the new one.
  EXPECT_EQ(changes[0], (ValueChange{4, 2, 1, was[5], static_cast<std::uint8_t>((was[5] + 1) % 256)}));
  EXPECT_EQ(ChangeText(changes[0]),
            "Oklahoma member 2 SPEED: " + std::to_string(was[5]) + " -> " + std::to_string((was[5] + 1) % 256));
}

TEST_F(Session, ASaveSaysWhatItWroteAndWhetherThatChangedTheRecord) {
  EditingSession session(TeamTableFile(romPath_), Admission::AnyFile);
  const TeamRecordBytes shown = session.ShowTeam(1);
  TeamRecordTexts same;
  for (int k = 1; k <= kTeamRecordSize; ++k) same[k - 1] = std::to_string(shown[k - 1]);
  // The same values are saved back: written still reports the whole record, while changed is
  // false.
  const SavedRecord unchanged = session.SaveTeam(1, same, ConversionRule::Checked);
  EXPECT_EQ(unchanged.written, shown);
  EXPECT_FALSE(unchanged.changed);
  const SavedRecord changed = session.SaveTeam(1, Texts("9"), ConversionRule::Checked);
  EXPECT_TRUE(changed.changed);
  EXPECT_EQ(changed.written[0], 9);
  EXPECT_EQ(FileByte(1, 1), 9);
  // Against what it wrote last, not what it first read.
  EXPECT_FALSE(session.SaveTeam(1, Texts("9"), ConversionRule::Checked).changed);
  EXPECT_TRUE(session.SaveTeam(1, same, ConversionRule::Checked).changed);
}

TEST_F(Session, ARebuiltSessionCountsAgainstTheFileAsFirstOpened) {
  // The page keeps the ROM as opened and as edited; a new worker is given both.
  const std::string openedPath = folder_ / "opened.nes";
  WriteFile(openedPath, rom_);
  EditingSession first(TeamTableFile(romPath_), Admission::RomImage, kWayOut);
  first.ShowTeam(0);
  first.SaveTeam(0, Texts("1"), ConversionRule::Checked);
  const std::vector<ValueChange> changes = first.Changes();
  // Two empty lists would also compare equal below, so an empty one ends the test here.
  ASSERT_FALSE(changes.empty());

  testing::FaultyHost host;
  // The first argument is the file to edit, as it stands now; the second carries what the opened
  // copy held and becomes the base that Changes counts from. The copy is read through a
  // TeamTableFile without this host, so its opening is not in the count.
  EditingSession rebuilt(TeamTableFile(romPath_, RomLayout::WithHeader, host), TeamTableFile(openedPath).ReadOpening(),
                         Admission::AnyFile);
  EXPECT_EQ(host.Calls(testing::HostCall::Open), 0);  // taken by what the look told
  EXPECT_EQ(rebuilt.TableAsOpened(), first.TableAsOpened());
  EXPECT_EQ(rebuilt.Changes(), changes);
  // No team is shown until one is read again, so a save into it is refused until then.
  EXPECT_FALSE(rebuilt.shownTeam().has_value());
  EXPECT_THROW(rebuilt.SaveTeam(0, Texts("1"), ConversionRule::Checked), std::runtime_error);
  rebuilt.ShowTeam(0);
  // The file already holds this record from the first session, so nothing changes, even though it
  // differs from the table as opened.
  EXPECT_FALSE(rebuilt.SaveTeam(0, Texts("1"), ConversionRule::Checked).changed);
}

TEST_F(Session, AFileTooShortForTheRecordsFailsAsReadingThemWould) {
  // One byte short of the records' end: the signature is enough for admission, and the shortage
  // shows only when the table is asked for.
  WriteFile(romPath_, RomBytes(kTableEnd - 1, true));
  testing::FaultyHost host;
  const EditingSession session(TeamTableFile(romPath_, RomLayout::WithHeader, host), Admission::InesSignature, kWayOut);
  // The file grows afterwards; the records as opened are still those it did not hold.
  WriteFile(romPath_, rom_);
  try {
    // The look at construction met the short file and its outcome is kept: asking now gives that
    // failure, although the file on disk is long enough by this point.
    session.TableAsOpened();
    ADD_FAILURE() << "read";
  } catch (const RomIoError& error) {
    EXPECT_EQ(error.kind(), RomIoErrorKind::ReadBeyondEnd);
    EXPECT_EQ(error.path(), romPath_);
  }
  EXPECT_THROW(session.Changes(), RomIoError);
  EXPECT_EQ(host.Calls(testing::HostCall::Open), 1);  // the look alone
  // Taken without a look, the records are read when asked for.
  EXPECT_EQ(EditingSession(TeamTableFile(romPath_), Admission::AnyFile).TableAsOpened(),
            TeamTableFile(romPath_).ReadTable());
}

TEST_F(Session, UpdateWritesOnlyTheEditAndSaysWhatItChanges) {
  for (const RomLayout layout : {RomLayout::WithHeader, RomLayout::Headerless}) {
    // A dump without its header has no signature, or it is not taken as one.
    const Bytes file = layout == RomLayout::Headerless ? RomBytes(kTableEnd + 16, false) : rom_;
    WriteFile(romPath_, file);
    const EditingSession session(TeamTableFile(romPath_, layout), Admission::InesSignature, kWayOut);
    const int was = FileByte(2, PositionOf(2, 1), layout);
    // XOR with a nonzero number always gives another byte, 0x10 becoming 0x45 for example, so the
    // first entry is a change whatever the pattern holds. The second gives team 0 the value it
    // already has, so two entries make one change.
    const TableEdit edit = {{2, 2, 1, static_cast<std::uint8_t>(was ^ 0x55)},
                            {0, 1, 0, static_cast<std::uint8_t>(FileByte(0, 1, layout))}};  // the same value
    EXPECT_EQ(session.Preview(edit).changes.size(), 1u);
    EXPECT_EQ(ReadFile(romPath_), file);

    std::vector<ValueChange> seen;
    // The callback is handed the update before the write, and what it saw must match what Update
    // returns.
    const TableUpdate update = session.Update(edit, [&](const TableUpdate& u) { seen = u.changes; });
    ASSERT_EQ(seen, update.changes);
    ASSERT_EQ(update.changes.size(), 1u);
    EXPECT_EQ(update.changes[0],
              (ValueChange{2, 2, 1, static_cast<std::uint8_t>(was), static_cast<std::uint8_t>(was ^ 0x55)}));
    Bytes expected = file;
    expected[static_cast<std::size_t>(TeamOffset(2, layout) + PositionOf(2, 1) - 1)] ^= 0x55;
    EXPECT_EQ(ReadFile(romPath_), expected);

    // What puts it back: Reihou's whole record as it was, at its place in this layout.
    const std::vector<PlacedRecord> back = session.RecordsToPutBack(update);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].offset, TeamOffset(2, layout));
    EXPECT_EQ(back[0].bytes, update.before[2]);
  }
}

// A header whose byte 6 has bit 2 declares a 512-byte trainer before the game's data: the command
// line's and the page's admissions read and write the records after it, the window's (any file)
// keeps the table's own offsets.
TEST_F(Session, AHeaderThatDeclaresATrainerPutsTheRecords512BytesLater) {
  Bytes file = RomBytes(kTableEnd + kTrainerSize, true);
  file[6] = 0x04;
  WriteFile(romPath_, file);
  for (const Admission admission : {Admission::InesSignature, Admission::RomImage}) {
    // The file is passed in with the WithHeader layout; the session swaps it for WithTrainer while
    // taking the file, having seen the bit in byte 6.
    const EditingSession session(TeamTableFile(romPath_), admission, kWayOut);
    EXPECT_EQ(session.file().layout(), RomLayout::WithTrainer);
    for (int team = 0; team < kTeamCount; ++team)
      EXPECT_EQ(TeamOffset(team, RomLayout::WithTrainer), TeamOffset(team) + 512);
    const TeamTable opened = session.TableAsOpened();
    for (int k = 1; k <= kTeamRecordSize; ++k) EXPECT_EQ(opened[1][k - 1], FileByte(1, k, RomLayout::WithTrainer)) << k;
  }
  const EditingSession session(TeamTableFile(romPath_), Admission::InesSignature, kWayOut);
  const int was = FileByte(4, 1, RomLayout::WithTrainer);
  const TableUpdate update = session.Update({{4, 1, 0, static_cast<std::uint8_t>(was ^ 1)}}, [](const TableUpdate&) {});
  Bytes expected = file;
  // The write must land 512 bytes past the usual offset; one at the usual offset would spoil a
  // byte there and leave this one unchanged.
  expected[static_cast<std::size_t>(TeamOffset(4) + 512)] ^= 1;
  EXPECT_EQ(ReadFile(romPath_), expected);
  ASSERT_EQ(session.RecordsToPutBack(update).size(), 1u);
  EXPECT_EQ(session.RecordsToPutBack(update)[0].offset, TeamOffset(4) + 512);
  EXPECT_EQ(LayoutInUseText("game.nes", session.file().layout()).Text(),
            "game.nes is read with its 16-byte iNES header and the 512-byte trainer it declares: every record lies "
            "512 bytes later");

  EditingSession window(TeamTableFile(romPath_), Admission::AnyFile);
  EXPECT_EQ(window.file().layout(), RomLayout::WithHeader);
  const TeamRecordBytes shown = window.ShowTeam(0);
  for (int k = 1; k <= kTeamRecordSize; ++k) EXPECT_EQ(shown[k - 1], FileByte(0, k)) << k;
}

TEST_F(Session, UpdateRefusedBeforeTheWriteLeavesTheFile) {
  const EditingSession session(TeamTableFile(romPath_), Admission::InesSignature, kWayOut);
  // An exception from the callback passes out of Update before a byte is written. At least one of
  // the two zeros must differ from the file, because an edit that changes nothing does not reach
  // the callback.
  EXPECT_THROW(session.Update({{1, 1, 1, 0}, {1, 1, 2, 0}}, [](const TableUpdate&) { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(romPath_), rom_);
  // Nothing to change: the check before the write is not even asked.
  bool asked = false;
  const TableUpdate same =
      session.Update({{1, 1, 1, static_cast<std::uint8_t>(FileByte(1, 2))}}, [&](const TableUpdate&) { asked = true; });
  EXPECT_FALSE(asked);
  EXPECT_TRUE(same.changes.empty());
}

TEST_F(Session, ASaveOpensTheFileOnceToTakeItAndOnceUnderTheLock) {
  testing::FaultyHost host;
  const EditingSession session(TeamTableFile(romPath_, RomLayout::WithHeader, host), Admission::InesSignature, kWayOut);
  EXPECT_EQ(host.Calls(testing::HostCall::Open), 1);
  // Adding 1 gives a different byte even from 255, which wraps to 0.
  const TableEdit edit = {{3, 4, 2, static_cast<std::uint8_t>(FileByte(3, PositionOf(4, 2)) + 1)}};
  EXPECT_EQ(session.Preview(edit).changes.size(), 1u);  // from the records as taken: no second look
  EXPECT_EQ(host.Calls(testing::HostCall::Open), 1);
  session.Update(edit, [](const TableUpdate&) {});
  // Update adds a single opening. The session still exists here, so a count of zero handles means
  // it holds none between calls.
  EXPECT_EQ(host.Calls(testing::HostCall::Open), 2);
  EXPECT_EQ(host.OpenHandles(), 0u);
}

struct PortraitRow {
  const char* name;
  int team;
  int member;
  std::string path;
};

class PortraitPaths : public ::testing::TestWithParam<PortraitRow> {};

TEST_P(PortraitPaths, NameTheTeamsFolderAndTheMembersFile) {
  // Teams count from 0 and members from 1, the member padded to two digits: team 2, member 3 gives
  // reihou/03.bmp.
  EXPECT_EQ(PortraitPath(GetParam().team, GetParam().member), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Cases, PortraitPaths,
                         ::testing::Values(PortraitRow{"FirstOfTheFirst", 0, 1, "nekketsu/01.bmp"},
                                           PortraitRow{"Middle", 2, 3, "reihou/03.bmp"},
                                           PortraitRow{"LastOfTheLast", 4, 5, "oklahoma/05.bmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvano
