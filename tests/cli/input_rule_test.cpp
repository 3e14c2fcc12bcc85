// One rule for names and numbers in every input (text, CSV, JSON, set's arguments), the encodings
// a table file may come in, and the streams that may stand for one, all through the real program.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/named_row.h"

namespace zelvano::testing {
namespace {

const int kReihou2Speed = SampleRom()[StatOffset(2, 2, 1)];
const std::string kTo61 = "Reihou member 2 SPEED: " + std::to_string(kReihou2Speed) + " -> 61\n";
const std::string kNotATeam = " is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or 1 to 5)";

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// `text` (ASCII) as UTF-16 with its byte-order mark, as a spreadsheet saves "Unicode text".
Bytes Utf16(const std::string& text, bool bigEndian) {
  Bytes bytes = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
  for (const char c : text) {
    bytes.push_back(bigEndian ? 0 : static_cast<std::uint8_t>(c));
    bytes.push_back(bigEndian ? static_cast<std::uint8_t>(c) : 0);
  }
  return bytes;
}

struct RuleCase {
  const char* name;
  const char* file;  // empty: `content` are set's arguments after the ROM, one a line
  Bytes content;
  std::string out;  // what the run prints; a refusal's message otherwise
  bool refused;
};
using testing::PrintTo;

class OneInputRule : public TeamsProgram, public ::testing::WithParamInterface<RuleCase> {};

// Every way of writing the same change makes it, and every way of writing the same fault is
// refused in the same words.
TEST_P(OneInputRule, ReadsTheSameInEveryFormat) {
  const RuleCase& row = GetParam();
  std::vector<std::string> arguments;
  if (*row.file) {
    WriteFile(At(row.file), row.content);
    arguments = {"import", "game.nes", row.file};
  } else {
    arguments = {"set", "game.nes"};
    std::string line;
    for (const std::uint8_t c : row.content) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      arguments.push_back(line);
      line.clear();
    }
  }
  const ProgramRun run = Run(arguments);
  if (row.refused) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zelvano-teams: " + row.out + "\n");
    EXPECT_EQ(ReadFile(rom_), SampleRom());
  } else {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 61}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OneInputRule,
    ::testing::Values(
        RuleCase{"Text", "a.txt", Text("  REIHOU\t 2   -  $3d  -  -  \n"), kTo61, false},
        RuleCase{"Csv", "a.csv", Text(" Team , MEMBER\t,Speed \n reihou , 2 ,\t0x3D \n"), kTo61, false},
        RuleCase{"JsonStrings", "a.json",
                 Text(R"({" TEAMS ": [{"Team": " reihou ", "Members": [{"MEMBER": " 2", "SPEED": " $3d "}]}]})"), kTo61,
                 false},
        RuleCase{"JsonNumbers", "a.json", Text(R"({"teams": [{"team": 3, "members": [{"member": 2, "speed": 61}]}]})"),
                 kTo61, false},
        RuleCase{"SetArguments", "", Text(" 3\n2 \n Speed\t\n 61 \n"), kTo61, false},
        RuleCase{"Utf16LittleEndianCsv", "a.csv", Utf16("team,member,speed\r\nReihou,2,61\r\n", false), kTo61, false},
        RuleCase{"Utf16BigEndianText", "a.txt", Utf16("reihou 2 - 61 - -\n", true), kTo61, false},
        // The same fault, a team out of range written with blanks, in the same words everywhere.
        RuleCase{"TextRefusal", "b.txt", Text("6 2 - 61 - -\n"), "b.txt:1: '6'" + kNotATeam, true},
        RuleCase{"CsvRefusal", "b.csv", Text("team,member,speed\n 6 ,2,61\n"), "b.csv:2: '6'" + kNotATeam, true},
        RuleCase{"JsonRefusal", "b.json", Text(R"({"teams": [{"team": " 6 "}]})"),
                 "b.json: teams[0].team: '6'" + kNotATeam, true},
        RuleCase{"JsonNumberRefusal", "b.json", Text(R"({"teams": [{"team": 6}]})"),
                 "b.json: teams[0].team: '6'" + kNotATeam, true},
        RuleCase{"SetRefusal", "", Text(" 6 \n2\nspeed\n61\n"), "'6'" + kNotATeam, true},
        RuleCase{"Utf32", "c.csv", Bytes{0xFF, 0xFE, 0, 0, 't', 0, 0, 0},
                 "c.csv: UTF-32 text; save it as UTF-8 or UTF-16", true},
        RuleCase{"Utf16CutShort", "c.csv", Bytes{0xFF, 0xFE, 't', 0, 'e'},
                 "c.csv: UTF-16 text that ends in the middle of a character", true},
        RuleCase{"Utf16LoneSurrogate", "c.csv", Bytes{0xFF, 0xFE, 't', 0, 0x00, 0xD8, 'e', 0},
                 "c.csv: not UTF-16 text at byte 4", true}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A pipe named as the input file (a shell's <(...), /dev/stdin, a FIFO) is read to its end, as
// standard input is under '-'.
TEST_F(TeamsProgram, AnyReadableStreamIsAnInputFile) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  const std::string program = Quote(program_);
  const std::string lines[] = {
      program + " import game.nes <(printf 'team,member,speed\\nReihou,2,61\\n') --format csv",
      "printf 'Reihou 2 - 61 - -\\n' | " + program + " import game.nes /dev/stdin --format text",
      "printf 'Reihou 2 - 61 - -\\n' > in.txt; " + program + " import game.nes /dev/stdin --format text < in.txt",
      "printf 'Reihou 2 - 61 - -\\n' > fifo & " + program + " import game.nes fifo --format text; wait",
  };
  for (const std::string& line : lines) {
    WriteFile(rom_, SampleRom());
    const ProgramRun run = RunProgram("/bin/bash", {"-c", line}, folder_.path());
    EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
    EXPECT_EQ(run.out, kTo61) << line;
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 61}}))
        << line;
  }
  // A stream is bounded as a file is, while it is read: blank lines, which a CSV reader skips.
  const ProgramRun large = RunProgram(
      "/bin/bash", {"-c", "yes '' | head -c 17000000 | " + program + " import game.nes /dev/stdin --format csv"},
      folder_.path());
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.err, "zelvano-teams: /dev/stdin: larger than 16 MiB, too large for a team table\n");
  // A folder is no stream.
  std::filesystem::create_directory(At("folder"));
  EXPECT_EQ(Run({"import", "game.nes", "folder", "--format", "text"}).err,
            "zelvano-teams: folder is a folder, not a file.\n");
  // The ROM stays a regular file: a pipe there is refused, and named as one.
  const ProgramRun rom = RunProgram("/bin/bash", {"-c", program + " show <(cat game.nes)"}, folder_.path());
  EXPECT_EQ(rom.status, 1);
  EXPECT_TRUE(rom.err.ends_with(" is a pipe (a FIFO), not a file.\n")) << rom.err;
}

// A stream is read as it comes: a fault is named as soon as its line has come, while the writer
// still holds the stream open, as a file's is, rather than once 16 MiB have come.
class Streams : public TeamsProgram {
protected:
  struct StreamRun {
    ProgramRun run;
    bool endedWhileOpen = false;  // the program ended while the writer still held its input open
  };

  // Runs `run` while a writer puts `bytes` into the FIFO "in" (`oneAtATime`: a write a byte) and
  // then, when `hold`, holds it open until the program has ended, or for 30 seconds at most.
  StreamRun WhileWriting(const Bytes& bytes, bool oneAtATime, bool hold, const std::function<ProgramRun()>& run) {
    std::filesystem::remove(At("in"));
    EXPECT_EQ(::mkfifo(At("in").c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::atomic<bool> heldOpen{false};
    std::thread writer([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      int fd = -1;
      // Non-blocking until the program opens its end, so a program that never does is no hang.
      while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
        fd = ::open(At("in").c_str(), O_WRONLY | O_NONBLOCK);
        std::unique_lock lock(mutex);
        if (fd < 0 && changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return ended; })) return;
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + at, oneAtATime ? 1 : bytes.size() - at);
        if (wrote <= 0) break;
        at += static_cast<std::size_t>(wrote);
      }
      if (hold) {
        std::unique_lock lock(mutex);
        heldOpen = changed.wait_until(lock, deadline, [&] { return ended; });
      }
      ::close(fd);
    });
    StreamRun result;
    result.run = run();
    {
      std::lock_guard lock(mutex);
      ended = true;
    }
    changed.notify_all();
    writer.join();
    result.endedWhileOpen = heldOpen;
    return result;
  }
};

TEST_F(Streams, AFaultIsNamedAsSoonAsItsLineHasCome) {
  struct Row {
    const char* format;
    std::string text;
    std::string fault;  // after "<name>"
  };
  const Row rows[] = {
      {"csv", "team,member,hp\nReihou,1,7\nReihou,2,x\n", ":3: 'x' is not a valid integer value"},
      {"text", "Reihou 2 - 61 - -\nReihou 3 x - - -\n", ":2: 'x' is not a valid integer value"},
      {"json", "{\"teams\": [{\"team\": \"Reihou\"}, x", ":1:32: unexpected 'x'"},
  };
  for (const Row& row : rows) {
    const StreamRun named = WhileWriting(Text(row.text), false, true, [&] {
      return Run({"import", "game.nes", "in", "--format", row.format});
    });
    EXPECT_EQ(named.run.status, 1) << row.format;
    EXPECT_EQ(named.run.err, "zelvano-teams: in" + row.fault + "\n");
    EXPECT_TRUE(named.endedWhileOpen) << row.format << ": the fault was named only once the stream ended";
    const StreamRun standard = WhileWriting(Text(row.text), false, true, [&] {
      return RunShell("zelvano-teams import game.nes - --format " + std::string(row.format) + " < in");
    });
    EXPECT_EQ(standard.run.err, "zelvano-teams: standard input" + row.fault + "\n");
    EXPECT_TRUE(standard.endedWhileOpen) << row.format;
  }
  // A stream that never ends: its first line is named, and the program ends.
  const ProgramRun endless = RunShell("yes | zelvano-teams import game.nes - --format text");
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err,
            "zelvano-teams: standard input:1: expected a team, a member and 4 values (HP SPEED POWER DEFENSE, '-' "
            "for none), found 1 word\n");
  // A mark no one sees, inside the stream, is shown.
  const ProgramRun mark =
      RunShell("printf 'team,member,hp\\nReihou,1,\\357\\273\\2775\\n' | zelvano-teams import game.nes - --format csv");
  EXPECT_EQ(mark.err, "zelvano-teams: standard input:2: '\\xEF\\xBB\\xBF5' is not a valid integer value\n");
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

// Pieces may end anywhere: in a character of UTF-16, between the halves of a surrogate pair, in
// a line. Written a byte at a time, the stream is read as the whole file would be.
TEST_F(Streams, PiecesThatEndAnywhereMakeTheSameText) {
  Bytes utf16 = {0xFF, 0xFE, '#', 0, ' ', 0, 0x3D, 0xD8, 0x00, 0xDE, '\n', 0};  // "# " and U+1F600
  for (const char c : std::string("Reihou 2 - 61 - -\n")) utf16.insert(utf16.end(), {static_cast<std::uint8_t>(c), 0});
  for (const auto& [format, bytes] : {std::pair<std::string, Bytes>{"text", utf16},
                                      {"csv", Text("\xEF\xBB\xBFteam,member,speed\r\n\"Rei\"\"hou\",2,61\r\n")},
                                      {"json", Text("{\"teams\": [{\"team\": \"Reihou\", \"members\": [{\"member\": 2, "
                                                    "\"speed\": 61}]}]}")}}) {
    WriteFile(rom_, SampleRom());
    const StreamRun run = WhileWriting(bytes, true, false, [&] {
      return Run({"import", "game.nes", "in", "--format", format});
    });
    if (format == "csv") {
      // The quoted field is read whole across the pieces: 'Rei"hou' is no team.
      EXPECT_EQ(run.run.err, "zelvano-teams: in:2: 'Rei\"hou'" + kNotATeam + "\n");
      continue;
    }
    EXPECT_EQ(run.run.status, 0) << format << ": " << run.run.err;
    EXPECT_EQ(run.run.out, kTo61) << format;
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 61}}))
        << format;
  }
}
#endif

}  // namespace
}  // namespace zelvano::testing
