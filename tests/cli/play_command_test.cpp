// zelvano-teams play, run as a process on a ROM in a temporary folder with the tests' stand-in for
// an emulator (tests/support/stand_in_emulator.cpp): what it starts, when it starts it again, how
// it ends it, and how it ends itself. Every wait is on an event (a line of output, an exit) with a
// generous limit.
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/archive_writer.h"
#include "support/running_program.h"

namespace zelvano::testing {
namespace {

const std::string kStandIn = ZELVANO_STAND_IN_PROGRAM;
const std::string kStandInName = std::filesystem::path(kStandIn).filename().string();

#ifdef _WIN32
const std::vector<std::string> kUsual = {"fceux.exe", "nestopia.exe", "Mesen.exe"};
const std::string kEndedAsked = "ended by WM_CLOSE";
const std::string kIgnored = "ignored WM_CLOSE";
const std::string kClosedByItsUser = "ended by WM_CLOSE";
#else
const std::vector<std::string> kUsual = {"fceux", "nestopia", "mednafen"};
const std::string kEndedAsked = "ended by SIGTERM";
const std::string kIgnored = "ignored SIGTERM";
const std::string kClosedByItsUser = "closed by its user";
#endif

const std::string kStarted = " started as ";

// What a stand-in said of its start.
struct StandInStart {
  long pid = 0;
  std::string name;  // its program's file name
  std::vector<std::string> arguments;
  std::string records;  // the team records it found, in hexadecimal
};

// Every start that `out` tells of, in order: "stand-in PID started as NAME: A|B|ROM; records HEX".
std::vector<StandInStart> StartsIn(const std::string& out) {
  std::vector<StandInStart> starts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto started = line.find(kStarted);
    if (!line.starts_with("stand-in ") || started == std::string::npos) continue;
    StandInStart start;
    start.pid = std::stol(line.substr(9, started - 9));
    const auto colon = line.find(": ", started);
    const auto records = line.rfind("; records ");
    start.name = line.substr(started + kStarted.size(), colon - started - kStarted.size());
    std::istringstream arguments(line.substr(colon + 2, records - colon - 2));
    for (std::string argument; std::getline(arguments, argument, '|');) start.arguments.push_back(argument);
    start.records = line.substr(records + 10);
    starts.push_back(start);
  }
  return starts;
}

// The team records of `rom` as the stand-in writes them.
std::string RecordsOf(const Bytes& rom) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = kTableStart; i < kTableEnd; ++i) {
    hex += kDigits[rom[i] >> 4];
    hex += kDigits[rom[i] & 0xF];
  }
  return hex;
}

// A path as the program under test takes it (under Wine, through drive Z:).
std::string Native(const std::string& path) {
#ifdef _WIN32
  return NativePath(path);
#else
  return path;
#endif
}

std::string Said(long pid, const std::string& text) { return "stand-in " + std::to_string(pid) + " " + text + "\n"; }

// A change line as import and set print it.
std::string ChangeLine(const std::string& value, int before, int after) {
  return value + ": " + std::to_string(before) + " -> " + std::to_string(after) + "\n";
}

#ifdef _WIN32
// The running process `pid` if it is a stand-in, opened with `rights`.
HANDLE StandInProcess(long pid, DWORD rights) {
  const HANDLE process =
      ::OpenProcess(rights | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return nullptr;
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT && ::QueryFullProcessImageNameW(process, 0, image, &size))
    return process;
  ::CloseHandle(process);
  return nullptr;
}

bool StillRunning(long pid) {
  const HANDLE process = StandInProcess(pid, 0);
  if (process) ::CloseHandle(process);
  return process != nullptr;
}

// True once process `pid` has ended, waited for up to the limit.
bool Ends(long pid) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return true;
  const bool ended = ::WaitForSingleObject(
                         process, static_cast<DWORD>(std::chrono::milliseconds(kEventLimit).count())) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM pid) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(pid) && ::IsWindowVisible(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// As a user closes its window.
void CloseAsItsUser(long pid) { ::EnumWindows(CloseWindowOf, static_cast<LPARAM>(pid)); }

void EndOutright(long pid) {
  if (const HANDLE process = StandInProcess(pid, PROCESS_TERMINATE)) {
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
  }
}
#else
// True while `pid` is a stand-in that runs (a pid taken again by another program is not).
bool StillRunning(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(status, stat);
  const auto close = stat.rfind(')');
  return stat.find("(stand_in_emulat") != std::string::npos && close != std::string::npos &&
         stat.substr(close + 2, 1) != "Z";
}

// True once process `pid` has ended, waited for up to the limit: its end is an event on a
// descriptor of its own, whoever reaps it.
bool Ends(long pid) {
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (process < 0) return errno == ESRCH;
  pollfd ended{process, POLLIN, 0};
  const bool gone = ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(kEventLimit).count())) == 1;
  ::close(process);
  return gone;
}

void CloseAsItsUser(long pid) { ::kill(static_cast<pid_t>(pid), SIGUSR1); }

void EndOutright(long pid) {
  if (StillRunning(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}
#endif

// play running; when it goes, play and any stand-in left behind by a failing test are ended.
class Playing {
public:
  Playing(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& folder,
          const ChildEnvironment& environment)
      : run(program, arguments, folder, environment) {}
  ~Playing() {
    run.Kill();
    for (const StandInStart& start : StartsIn(run.out())) EndOutright(start.pid);
  }

  // Waits for the `count`th start and returns it.
  StandInStart WaitForStart(std::size_t count) {
    EXPECT_TRUE(run.WaitForOutput(kStarted, count)) << run.out() << run.err();
    const std::vector<StandInStart> starts = StartsIn(run.out());
    return starts.size() >= count ? starts[count - 1] : StandInStart{};
  }

  RunningProgram run;
};

class Play : public TeamsProgram {
protected:
  // --emulator's word for the stand-in, quoted as the platform's words are.
  static std::string StandInWord() {
#ifdef _WIN32
    return "\"" + Native(kStandIn) + "\"";
#else
    return "'" + kStandIn + "'";
#endif
  }

  // No variable of the test's own environment chooses for play or the stand-in.
  static ChildEnvironment Environment(const ChildEnvironment& more = {}) {
    ChildEnvironment environment{
        {"ZELVANO_EMULATOR", ""}, {"STAND_IN_EXIT", ""}, {"STAND_IN_SIGNAL", ""}, {"STAND_IN_STUBBORN", ""}};
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  std::unique_ptr<Playing> Start(const std::vector<std::string>& arguments, const ChildEnvironment& more = {}) {
    return std::make_unique<Playing>(program_, arguments, folder_.path(), Environment(more));
  }

  // play game.nes with the stand-in as its emulator.
  std::unique_ptr<Playing> PlayStandIn(const ChildEnvironment& more = {},
                                       const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments{"play", "game.nes", "--emulator", StandInWord()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Start(arguments, more);
  }

  // Runs play to its end (the stand-in exiting at once); returns its run.
  ProgramRun PlayToTheEnd(const std::vector<std::string>& arguments, const ChildEnvironment& more = {}) {
    RunningProgram run(program_, arguments, folder_.path(), Environment(more));
    const auto status = run.WaitForExit();
    EXPECT_TRUE(status.has_value()) << run.out() << run.err();
    return ProgramRun{status.value_or(-1), run.out(), run.err()};
  }

  // The ROM's folder holds only what the test put there (and the files of its own runs' output).
  void ExpectOnlyInFolder(const std::set<std::string>& names) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      if (!entry.path().filename().string().starts_with(".run.")) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, names);
  }

  // Waits for the `count`th start after a change, and checks it: the emulator before it asked to
  // end and ended, `lines` printed for the change, and the new one started on the ROM as it is.
  void ExpectRestart(Playing& playing, std::size_t count, const std::string& lines) {
    const StandInStart start = playing.WaitForStart(count);
    const std::vector<StandInStart> starts = StartsIn(playing.run.out());
    ASSERT_GE(starts.size(), count);
    EXPECT_EQ(start.records, RecordsOf(ReadFile(rom_)));
    EXPECT_EQ(start.arguments.back(), "game.nes");
    const std::string out = playing.run.out();
    const auto changed = out.find(lines);
    const auto ended = out.find(Said(starts[count - 2].pid, kEndedAsked));
    EXPECT_NE(changed, std::string::npos) << lines << "\nnot in\n" << out;
    EXPECT_NE(ended, std::string::npos) << out;
    EXPECT_LT(ended, out.find(Said(start.pid, kStarted.substr(1))));
    EXPECT_TRUE(Ends(starts[count - 2].pid));
    EXPECT_TRUE(playing.run.WaitForError(kStandInName + " started again on game.nes\n", count - 1));
  }

  // Writes `bytes` at `offset` into the ROM in place, as the window's Save Current does.
  void WriteInPlace(std::size_t offset, const Bytes& bytes) {
    std::fstream file(rom_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  }

  // Ends play as a user's Ctrl-C does: the emulator first, then play with 130.
  void Interrupt(Playing& playing) {
    const std::vector<StandInStart> starts = StartsIn(playing.run.out());
    ASSERT_FALSE(starts.empty());
    playing.run.Interrupt();
    EXPECT_EQ(playing.run.WaitForExit(), 130);
    EXPECT_NE(playing.run.out().find(Said(starts.back().pid, kEndedAsked)), std::string::npos) << playing.run.out();
    for (const StandInStart& start : starts) EXPECT_TRUE(Ends(start.pid));
    // The interrupt was play's to handle; the emulator never saw it.
    EXPECT_EQ(playing.run.out().find("got SIGINT"), std::string::npos);
    EXPECT_EQ(playing.run.out().find("got Ctrl-C"), std::string::npos);
  }

  const int reihou2Speed_ = SampleRom()[StatOffset(2, 2, 1)];
};

// The command is split as the platform's shell splits it, quotes taken away and nothing expanded;
// the ROM comes last; what the emulator prints goes where play's output goes; closing it ends
// play with 0, and nothing was written.
TEST_F(Play, StartsTheEmulatorOnTheRomWithItsWordsAndItsOutputGoesToPlays) {
#ifdef _WIN32
  const std::string words = " -video.fs 0 \"a b\" C:\\x\\y \"c \\\"d\\\"\" %HOME% *.nes";
  const std::vector<std::string> expected{"-video.fs", "0",      "a b",   "C:\\x\\y",
                                          "c \"d\"",   "%HOME%", "*.nes", "game.nes"};
#else
  const std::string words = " -video.fs 0 'a b' \"c \\\"d\\\" $HOME\" e\\ f $HOME ~ *.nes";
  const std::vector<std::string> expected{"-video.fs", "0", "a b",   "c \"d\" $HOME", "e f",
                                          "$HOME",     "~", "*.nes", "game.nes"};
#endif
  auto playing = Start({"play", "game.nes", "--emulator", StandInWord() + words});
  const StandInStart start = playing->WaitForStart(1);
  EXPECT_EQ(start.name, kStandInName);
  EXPECT_EQ(start.arguments, expected);
  EXPECT_EQ(start.records, RecordsOf(SampleRom()));
  EXPECT_TRUE(playing->run.WaitForError(Said(start.pid, "writes to standard error")));
  EXPECT_TRUE(playing->run.err().starts_with("Playing game.nes in " + Native(kStandIn))) << playing->run.err();
  EXPECT_NE(playing->run.err().find("; it starts again whenever the team records change (Ctrl-C ends both)\n"),
            std::string::npos);
  CloseAsItsUser(start.pid);
  EXPECT_EQ(playing->run.WaitForExit(), 0);
  EXPECT_NE(playing->run.out().find(Said(start.pid, kClosedByItsUser)), std::string::npos);
  EXPECT_EQ(StartsIn(playing->run.out()).size(), 1u);
  EXPECT_EQ(ReadFile(rom_), SampleRom());
  ExpectOnlyInFolder({"game.nes"});
}

// Without --emulator, ZELVANO_EMULATOR names it; without that, the first of the usual emulators
// found on PATH (on Windows, beside the program first).
TEST_F(Play, FindsTheEmulatorAsItsHelpSays) {
  TempFolder emulators;
#ifdef _WIN32
  const std::string system = ";C:\\windows\\system32";
#else
  const std::string system;
#endif
  const struct {
    std::vector<std::string> present;
    std::string chosen;
  } searches[] = {{kUsual, kUsual[0]}, {{kUsual[1], kUsual[2]}, kUsual[1]}, {{kUsual[2]}, kUsual[2]}};
  for (const auto& search : searches) {
    for (const auto& entry : std::filesystem::directory_iterator(emulators.path())) std::filesystem::remove(entry);
    for (const std::string& name : search.present) std::filesystem::copy_file(kStandIn, emulators / name);
    const ProgramRun run = PlayToTheEnd({"play", "game.nes", "--once"},
                                        {{"PATH", Native(emulators.path().string()) + system}, {"STAND_IN_EXIT", "0"}});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<StandInStart> starts = StartsIn(run.out);
    ASSERT_EQ(starts.size(), 1u) << run.out;
    EXPECT_EQ(starts[0].name, search.chosen);
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"game.nes"});
  }

  const ProgramRun variable =
      PlayToTheEnd({"play", "game.nes", "--once"},
                   {{"ZELVANO_EMULATOR", StandInWord() + " --from-variable"}, {"STAND_IN_EXIT", "0"}});
  ASSERT_EQ(StartsIn(variable.out).size(), 1u) << variable.err;
  EXPECT_EQ(StartsIn(variable.out)[0].arguments, (std::vector<std::string>{"--from-variable", "game.nes"}));
  const ProgramRun option =
      PlayToTheEnd({"play", "game.nes", "--once", "--emulator", StandInWord() + " --from-option"},
                   {{"ZELVANO_EMULATOR", StandInWord() + " --from-variable"}, {"STAND_IN_EXIT", "0"}});
  ASSERT_EQ(StartsIn(option.out).size(), 1u) << option.err;
  EXPECT_EQ(StartsIn(option.out)[0].arguments, (std::vector<std::string>{"--from-option", "game.nes"}));

#ifdef _WIN32
  // Beside the program: a copy of it with an emulator in its folder, none on PATH.
  TempFolder beside;
  std::filesystem::copy_file(program_, beside / "zelvano-teams.exe");
  std::filesystem::copy_file(kStandIn, beside / "nestopia.exe");
  RunningProgram run(beside / "zelvano-teams.exe", {"play", "game.nes", "--once"}, folder_.path(),
                     Environment({{"PATH", Native(emulators.path().string()) + system}, {"STAND_IN_EXIT", "0"}}));
  EXPECT_EQ(run.WaitForExit(), 0) << run.err();
  ASSERT_EQ(StartsIn(run.out()).size(), 1u) << run.out() << run.err();
  EXPECT_EQ(StartsIn(run.out())[0].name, "nestopia.exe");
#endif
}

// Each way play cannot run its emulator is said, with the exit status it belongs to, and an
// emulator that fails is started once, never again.
TEST_F(Play, SaysWhyItCannotRunTheEmulatorAndStartsAFailingOneOnce) {
  TempFolder empty;
#ifdef _WIN32
  const std::string none = "fceux.exe, nestopia.exe and Mesen.exe are neither on PATH nor beside zelvano-teams.exe";
  const std::string system = ";C:\\windows\\system32";
  const std::string missing = "C:\\nowhere\\fceux.exe";
  const std::string notProgram = "notes.exe";
  const std::string refusal = "notes.exe could not be started: ";
#else
  const std::string none = "fceux, nestopia and mednafen are not on PATH";
  const std::string system;
  const std::string missing = "/nowhere/fceux";
  const std::string notProgram = "./notes.txt";
  const std::string refusal = "notes.txt could not be started: Permission denied";
#endif
  TempFolder programs;
  WriteFile(programs / notProgram.substr(notProgram.find_first_not_of("./")), Bytes{'h', 'i', '\n'});
  const struct {
    std::vector<std::string> options;
    ChildEnvironment environment;
    int status;
    std::string message;  // standard error's last line
    std::size_t starts;
  } cases[] = {
      {{},
       {{"PATH", Native(empty.path().string()) + system}},
       1,
       "No emulator found: " + none +
           ". Name one with --emulator COMMAND or the ZELVANO_EMULATOR variable: zelvano-teams play game.nes "
           "--emulator \"mednafen -video.fs 0\"",
       0},
      {{"--emulator", "nosuch"},
       {{"PATH", Native(empty.path().string()) + system}},
       1,
       "the emulator 'nosuch' (--emulator) is not on PATH",
       0},
      {{}, {{"ZELVANO_EMULATOR", missing}}, 1, "the emulator '" + missing + "' (ZELVANO_EMULATOR) does not exist", 0},
      {{"--emulator", StandInWord() + " | tee log"},
       {},
       2,
       "--emulator: '|' is the shell's, and no shell runs the command: quote it to pass it on",
       0},
      {{"--emulator", " "}, {}, 2, "--emulator names no program", 0},
      {{"--emulator", Native(programs / notProgram.substr(notProgram.find_first_not_of("./")))}, {}, 1, refusal, 0},
      {{"--emulator", StandInWord()}, {{"STAND_IN_EXIT", "3"}}, 1, kStandInName + " exited with status 3", 1},
#ifndef _WIN32
      {{"--emulator", StandInWord() + " 'unterminated"}, {}, 2, "--emulator: an unterminated quote (')", 0},
      {{"--emulator", StandInWord()}, {{"STAND_IN_SIGNAL", "9"}}, 1, kStandInName + " was ended by SIGKILL", 1},
#endif
  };
  for (const auto& one : cases) {
    std::vector<std::string> arguments{"play", "game.nes"};
    arguments.insert(arguments.end(), one.options.begin(), one.options.end());
    const ProgramRun run = PlayToTheEnd(arguments, one.environment);
    EXPECT_EQ(run.status, one.status) << one.message << "\n" << run.err;
    const auto last = run.err.rfind('\n', run.err.size() - 2);
    const std::string line = run.err.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_TRUE(line.starts_with("zelvano-teams: " + one.message)) << line;
    EXPECT_EQ(line.find("%1"), std::string::npos) << line;
    EXPECT_EQ(StartsIn(run.out).size(), one.starts) << run.out;
  }
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

// Every way the team records change in place starts the emulator again on the new records, after
// the usual change lines; a write that leaves them as they were starts nothing.
TEST_F(Play, StartsTheEmulatorAgainWheneverTheRecordsChangeInPlace) {
  auto playing = PlayStandIn();
  EXPECT_EQ(playing->WaitForStart(1).records, RecordsOf(SampleRom()));

  ASSERT_EQ(Run({"set", "game.nes", "reihou", "2", "speed", "60"}).status, 0);
  ExpectRestart(*playing, 2, ChangeLine("Reihou member 2 SPEED", reihou2Speed_, 60));

  // As the window's Save Current writes a team: its 20 bytes in place, without a lock.
  const Bytes now = ReadFile(rom_);
  Bytes nekketsu(now.begin() + kTableStart, now.begin() + kTableStart + kTeamRecordSize);
  const int hp = nekketsu[0];
  nekketsu[0] = 200;
  WriteInPlace(kTableStart, nekketsu);
  ExpectRestart(*playing, 3, ChangeLine("Nekketsu member 1 HP", hp, 200));

  // A byte outside the records: said, and nothing restarts.
  WriteInPlace(0x20, {0xEE});
  EXPECT_TRUE(
      playing->run.WaitForError("game.nes was written, but not its team records; " + kStandInName + " goes on\n"));
  EXPECT_EQ(StartsIn(playing->run.out()).size(), 3u);

  // A CSV edited and imported, as a text editor's save would have it.
  ASSERT_EQ(Run({"export", "game.nes", "--output", "teams.csv"}).status, 0);
  std::string csv = SlurpText(At("teams.csv"));
  const auto oklahoma = csv.find("\nOklahoma,5,");
  ASSERT_NE(oklahoma, std::string::npos);
  csv.replace(oklahoma + 1, csv.find('\n', oklahoma + 1) - oklahoma - 1, "Oklahoma,5,1,2,3,4");
  WriteFile(At("teams.csv"), Bytes(csv.begin(), csv.end()));
  const ProgramRun import = Run({"import", "game.nes", "teams.csv"});
  ASSERT_EQ(import.status, 0) << import.err;
  ExpectRestart(*playing, 4, import.out);

  // A patch applied in place.
  WriteFile(At("edited.nes"), ReadFile(rom_));
  ASSERT_EQ(Run({"set", "edited.nes", "rengou", "3", "power", "7"}).status, 0);
  const int power = ReadFile(rom_)[StatOffset(3, 3, 2)];
  ASSERT_EQ(Run({"patch", "game.nes", "edited.nes", "--output", "edit.ips"}).status, 0);
  ASSERT_EQ(Run({"apply", "game.nes", "edit.ips", "--in-place"}).status, 0);
  ExpectRestart(*playing, 5, ChangeLine("Rengou member 3 POWER", power, 7));

  Interrupt(*playing);
  EXPECT_EQ(StartsIn(playing->run.out()).size(), 5u);
  ExpectOnlyInFolder({"game.nes", "teams.csv", "edited.nes", "edit.ips"});
}

// A ROM replaced by a rename is followed by its name; a ROM removed is waited for, said once, and
// the emulator goes on meanwhile; a file that is no ROM is said once too.
TEST_F(Play, FollowsTheRomByItsNameThroughRenamesAndRemoval) {
  auto playing = PlayStandIn();
  const StandInStart first = playing->WaitForStart(1);

  // As an editor saves: a new file renamed onto the ROM.
  Bytes next = SampleRom();
  next[StatOffset(4, 5, 0)] = 99;
  WriteFile(At("game.nes.new"), next);
  std::filesystem::rename(At("game.nes.new"), rom_);
  ExpectRestart(*playing, 2, ChangeLine("Oklahoma member 5 HP", SampleRom()[StatOffset(4, 5, 0)], 99));
  // The watch followed the name, not the file it named before.
  ASSERT_EQ(Run({"set", "game.nes", "reihou", "2", "speed", "61"}).status, 0);
  ExpectRestart(*playing, 3, ChangeLine("Reihou member 2 SPEED", reihou2Speed_, 61));
  // As apply --output --overwrite replaces a file.
  WriteFile(At("clean.nes"), ReadFile(rom_));
  Bytes edited = ReadFile(rom_);
  edited[StatOffset(0, 4, 3)] = 11;
  WriteFile(At("edited.nes"), edited);
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "edit.bps"}).status, 0);
  ASSERT_EQ(Run({"apply", "clean.nes", "edit.bps", "--output", "game.nes", "--overwrite"}).status, 0);
  ExpectRestart(*playing, 4, ChangeLine("Nekketsu member 4 DEFENSE", SampleRom()[StatOffset(0, 4, 3)], 11));

  // Removed: waited for, said once, and the emulator runs on.
  const StandInStart third = StartsIn(playing->run.out()).back();
  const Bytes before = ReadFile(rom_);
  std::filesystem::remove(rom_);
  EXPECT_TRUE(playing->run.WaitForError("game.nes was removed; waiting for it to come back\n"));
  WriteFile(rom_, before);
  EXPECT_TRUE(
      playing->run.WaitForError("game.nes is back, its team records as they were; " + kStandInName + " goes on\n"));
  EXPECT_TRUE(StillRunning(third.pid));

  // Not a ROM for a while: said, and nothing restarts.
  WriteFile(rom_, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(playing->run.WaitForError("; waiting for game.nes to change\n"));
  EXPECT_NE(playing->run.err().find("game.nes is a PNG image, not a ROM"), std::string::npos) << playing->run.err();
  WriteFile(rom_, SampleRom());
  ExpectRestart(*playing, 5, ChangeLine("Oklahoma member 5 HP", 99, SampleRom()[StatOffset(4, 5, 0)]));
  EXPECT_EQ(RunningProgram::Count(playing->run.err(), "was removed"), 1u);
  EXPECT_EQ(RunningProgram::Count(playing->run.err(), "PNG image"), 1u);
  EXPECT_TRUE(Ends(first.pid));

  Interrupt(*playing);
  ExpectOnlyInFolder({"game.nes", "clean.nes", "edited.nes", "edit.bps"});
}

// A ROM inside a ZIP archive is given to the emulator as the archive, which the usual emulators
// take a ROM out of themselves, and an archive renamed onto it holding other records starts it
// again.
TEST_F(Play, PlaysARomInsideAnArchiveAsTheArchive) {
  WriteZip(At("game.zip"), {{"Game (J).nes", SampleRom()}});
  auto playing = Start({"play", "game.zip", "--emulator", StandInWord()});
  EXPECT_EQ(playing->WaitForStart(1).arguments, std::vector<std::string>{"game.zip"});
  Bytes next = SampleRom();
  next[StatOffset(2, 2, 1)] = 60;
  WriteZip(At("game.zip.new"), {{"Game (J).nes", next}});
  std::filesystem::rename(At("game.zip.new"), At("game.zip"));
  EXPECT_TRUE(playing->run.WaitForOutput(ChangeLine("Reihou member 2 SPEED", reihou2Speed_, 60))) << playing->run.out();
  EXPECT_EQ(playing->WaitForStart(2).arguments, std::vector<std::string>{"game.zip"});
  Interrupt(*playing);
}

// An emulator that does not end when asked is ended outright once its grace is over, when it is
// restarted and when play is interrupted.
TEST_F(Play, EndsAnEmulatorThatIgnoresTheRequestOutright) {
  auto playing = PlayStandIn({{"STAND_IN_STUBBORN", "1"}});
  const StandInStart first = playing->WaitForStart(1);
  ASSERT_EQ(Run({"set", "game.nes", "reihou", "2", "speed", "60"}).status, 0);
  const StandInStart second = playing->WaitForStart(2);
  EXPECT_NE(playing->run.out().find(Said(first.pid, kIgnored)), std::string::npos) << playing->run.out();
  EXPECT_EQ(playing->run.out().find(Said(first.pid, kEndedAsked)), std::string::npos);
  EXPECT_TRUE(Ends(first.pid));
  EXPECT_EQ(second.records, RecordsOf(ReadFile(rom_)));

  playing->run.Interrupt();
  EXPECT_EQ(playing->run.WaitForExit(), 130);
  EXPECT_NE(playing->run.out().find(Said(second.pid, kIgnored)), std::string::npos) << playing->run.out();
  EXPECT_TRUE(Ends(second.pid));
}

// --once starts the emulator and waits for it, and nothing it does to the ROM restarts it.
TEST_F(Play, OnceStartsTheEmulatorAndWatchesNothing) {
  auto playing = PlayStandIn({}, {"--once"});
  const StandInStart start = playing->WaitForStart(1);
  ASSERT_EQ(Run({"set", "game.nes", "reihou", "2", "speed", "60"}).status, 0);
  CloseAsItsUser(start.pid);
  EXPECT_EQ(playing->run.WaitForExit(), 0);
  EXPECT_EQ(StartsIn(playing->run.out()).size(), 1u);
  EXPECT_EQ(playing->run.out().find("Reihou member 2"), std::string::npos);
  // Quiet for scripts: only the emulator's own line on standard error.
  EXPECT_EQ(playing->run.err(), Said(start.pid, "writes to standard error"));
}

#ifndef _WIN32
// A termination request or a hang-up ends the emulator first, as Ctrl-C does, with 128 and the
// signal's number; play killed outright still has its emulator asked to end.
TEST_F(Play, EndsTheEmulatorFirstOnEverySignalThatEndsPlay) {
  for (const int signal : {SIGTERM, SIGHUP, SIGKILL}) {
    auto playing = PlayStandIn();
    const StandInStart start = playing->WaitForStart(1);
    playing->run.Signal(signal);
    EXPECT_EQ(playing->run.WaitForExit(), 128 + signal) << signal;
    EXPECT_NE(playing->run.out().find(Said(start.pid, kEndedAsked)), std::string::npos) << signal;
    EXPECT_TRUE(Ends(start.pid)) << signal;
  }
}
#endif

}  // namespace
}  // namespace zelvano::testing
