#include "core/message_text.h"

#include <gtest/gtest.h>

#include "host/rom_io_error.h"

namespace zelvano {
namespace {

// The one rule every front end shows its failures by: the window's box, the command line's
// error line and the page's alert.
TEST(MessageText, EndsWithAPeriodUnlessItsLastCharacterSortsAtOrBeforeIt) {
  struct Row {
    const char* message;
    const char* shown;
  };
  for (const Row row :
       {Row{"File not found", "File not found."}, Row{"I/O error 5", "I/O error 5."}, Row{"Done.", "Done."},
        Row{"", ""}, Row{"trailing blank ", "trailing blank "}, Row{"comma,", "comma,"}, Row{"dash-", "dash-"},
        Row{"paren)", "paren)"}, Row{"quoted \"x\"", "quoted \"x\""}, Row{"slash/", "slash/."},
        Row{"Oklahoma in this ROM", "Oklahoma in this ROM."}, Row{"accent é", "accent é."},
        Row{"game チーム", "game チーム."}, Row{"price €", "price €."}}) {
    EXPECT_EQ(WithFinalPeriod(row.message), row.shown) << row.message;
  }
}

// A name's bidirectional controls are shown, not obeyed: "x\u202Egpj.nes" no longer reads as
// "xsen.jpg", in the messages of the core as in the host's.
TEST(MessageText, AFileNamesBidirectionalControlsAreWrittenOut) {
  struct Row {
    const char* name;
    const char* shown;
  };
  for (const Row row :
       {Row{"game.nes", "game.nes"}, Row{"x\u202Egpj.nes", "x\\xE2\\x80\\xAEgpj.nes"},
        Row{"\u202A\u202B\u202C\u202D", "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
        Row{"a\u200Eb\u200Fc\u061Cd", "a\\xE2\\x80\\x8Eb\\xE2\\x80\\x8Fc\\xD8\\x9Cd"},
        Row{"\u2066\u2067\u2068\u2069.nes", "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9.nes"},
        Row{"チーム\u2014.nes", "チーム\u2014.nes"}}) {
    EXPECT_EQ(ShownName(row.name), row.shown) << row.name;
    EXPECT_EQ(NotARomText(row.name, "a PNG image", "open the game's .nes file instead").Text(),
              std::string(row.shown) + " is a PNG image, not a ROM: open the game's .nes file instead")
        << row.name;
  }
}

// "File access denied" and the host's error 5 are different kinds with different texts.
TEST(MessageText, EachKindHasItsTextAndOnlyHostErrorsCarryANumber) {
  struct Row {
    RomIoError error;
    RomIoErrorKind kind;
    const char* text;
  };
  for (const Row& row :
       {Row{RomIoError::Known(RomIoError::kFileNotFound), RomIoErrorKind::FileNotFound, "File not found"},
        Row{RomIoError::Known(RomIoError::kInvalidFilename), RomIoErrorKind::InvalidFilename, "Invalid filename"},
        Row{RomIoError::Known(RomIoError::kTooManyOpenFiles), RomIoErrorKind::TooManyOpenFiles, "Too many open files"},
        Row{RomIoError::Known(RomIoError::kAccessDenied), RomIoErrorKind::AccessDenied, "File access denied"},
        Row{RomIoError::Known(RomIoError::kReadBeyondEnd), RomIoErrorKind::ReadBeyondEnd, "Read beyond end of file"},
        Row{RomIoError::Known(RomIoError::kDiskFull), RomIoErrorKind::DiskFull, "Disk full"},
        Row{RomIoError::Other(5), RomIoErrorKind::HostError, "I/O error 5"},
        Row{RomIoError::Other(2), RomIoErrorKind::HostError, "I/O error 2"}}) {
    EXPECT_EQ(row.error.kind(), row.kind) << row.text;
    EXPECT_STREQ(row.error.what(), row.text);
  }
  EXPECT_EQ(RomIoError::Other(5).hostError(), 5);
  EXPECT_EQ(RomIoError::Known(RomIoError::kAccessDenied).hostError(), 0);
  EXPECT_THROW(RomIoError::Known(RomIoErrorKind::HostError), std::logic_error);
}

// A sentence about a file is its name, then the rest: whole for the command line, apart for the
// page, which draws the name itself.
TEST(MessageText, ASentenceAboutAFileStartsWithItsNameAndKeepsItApart) {
  const FileMessage about = AboutFile("my game.nes", "Read beyond end of file.");
  EXPECT_EQ(about.name, "my game.nes");
  EXPECT_EQ(about.rest, ": Read beyond end of file.");
  EXPECT_EQ(about.Text(), "my game.nes: Read beyond end of file.");
  const FileMessage refused = NotARomText("demo.zip", "a ZIP archive", "take the .nes out of it first");
  EXPECT_EQ(refused.name, "demo.zip");
  EXPECT_EQ(refused.Text(), "demo.zip is a ZIP archive, not a ROM: take the .nes out of it first");
}

TEST(MessageText, TheCountOfChangedValuesAgreesWithItsNumber) {
  EXPECT_EQ(ChangedCountText(0), "0 values changed");
  EXPECT_EQ(ChangedCountText(1), "1 value changed");
  EXPECT_EQ(ChangedCountText(100), "100 values changed");
  EXPECT_EQ(WithFinalPeriod(NoValuesChangedText()), "No values changed.");
}

// An emulator's end as play reports it: its exit status as a number, a Windows status as its
// documentation writes it, and a signal by its name.
TEST(MessageText, AProgramsEndIsItsStatusOrItsSignal) {
  struct Row {
    host::ProgramEnd end;
    const char* text;
  };
  for (const Row& row :
       {Row{{false, 3, {}}, "fceux exited with status 3"}, Row{{false, 255, {}}, "fceux exited with status 255"},
        Row{{false, static_cast<long>(0xC0000005u), {}}, "fceux exited with status 0xC0000005"},
        Row{{true, 11, "SIGSEGV"}, "fceux was ended by SIGSEGV"}})
    EXPECT_EQ(ProgramEndText("fceux", row.end), row.text);
}

}  // namespace
}  // namespace zelvano
