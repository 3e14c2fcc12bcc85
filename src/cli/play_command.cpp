#include "cli/play_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "cli/command_words.h"
#include "cli/data_error.h"
#include "cli/record_change.h"
#include "cli/shown_text.h"
#include "cli/standard_stream.h"
#include "cli/usage_error.h"
#include "core/message_text.h"
#include "core/value_change.h"

namespace zelvano::cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The emulators looked for when none is named, in this order.
#ifdef _WIN32
constexpr const char* kUsualEmulators[] = {"fceux.exe", "nestopia.exe", "Mesen.exe"};
constexpr const char* kSearched =
    "fceux.exe, nestopia.exe and Mesen.exe are neither on PATH nor beside zelvano-teams.exe";
#else
constexpr const char* kUsualEmulators[] = {"fceux", "nestopia", "mednafen"};
constexpr const char* kSearched = "fceux, nestopia and mednafen are not on PATH";
#endif
constexpr const char* kVariable = "ZELVANO_EMULATOR";

// A write is seldom one call: the ROM is looked at once its notifications have been quiet this
// long, and never later than the longer time after the first, which keeps the restart within a
// second of the write.
constexpr milliseconds kQuiet(100);
constexpr milliseconds kAtMost(500);
// How long an emulator asked to end is given before it is ended outright.
constexpr milliseconds kGrace(2000);

bool HasFolder(const std::string& name) {
#ifdef _WIN32
  return name.find_first_of("\\/:") != std::string::npos;
#else
  return name.find('/') != std::string::npos;
#endif
}

// A program's file name without its folder, as messages name it: "fceux".
std::string BaseName(const std::string& program) {
#ifdef _WIN32
  const auto slash = program.find_last_of("\\/:");
#else
  const auto slash = program.find_last_of('/');
#endif
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

// ROM as the emulator's last word: a path that starts with "-" would read as an option.
std::string RomWord(const std::string& rom) {
#ifndef _WIN32
  if (rom.starts_with("-")) return "./" + rom;
#endif
  return rom;
}

// One run of an emulator that is started again on every change of the team records.
class Player {
public:
  // A look at the ROM as it is now, through a host of its own that holds what it takes out of an
  // archive for as long as the session lives.
  struct Look {
    std::unique_ptr<RomFiles> files;
    EditingSession session;
  };
  using Taker = std::function<Look()>;

  Player(ProgramWatch& watch, std::vector<std::string> words, std::string name, std::string rom, Look playing,
         Taker take, StandardStream& out, StandardStream& err)
      : watch_(watch),
        words_(std::move(words)),
        name_(std::move(name)),
        rom_(std::move(rom)),
        playing_(std::move(playing)),
        take_(std::move(take)),
        out_(out),
        err_(err) {}

  void Start() {
    try {
      watch_.Start(words_);
    } catch (const ProcessError& error) {
      throw DataError(ProgramNotStartedText(name_, error.what()));
    }
  }

  // Waits for the emulator's end or an interrupt, restarting it meanwhile on every change when
  // `watching`; returns the exit status.
  int Run(bool watching) {
    // The first and the latest change since the records were last looked at, once `changed`.
    bool changed = false;
    Clock::time_point first{}, last{};
    for (;;) {
      std::optional<milliseconds> limit;
      if (changed) {
        const auto due = std::min(last + kQuiet, first + kAtMost);
        limit = std::max(milliseconds(0), std::chrono::ceil<milliseconds>(due - Clock::now()));
      }
      switch (watch_.Wait(limit)) {
        case host::Wake::Interrupted:
          watch_.End(kGrace);
          return watch_.InterruptStatus();
        case host::Wake::ProgramEnded: {
          const host::ProgramEnd end = watch_.Ended();
          if (!end.signalled && end.code == 0) return 0;
          throw DataError(ProgramEndText(name_, end));
        }
        case host::Wake::FileChanged:
          last = Clock::now();
          if (!changed) first = last;
          changed = true;
          break;
        case host::Wake::TimedOut:
          changed = false;
          if (watching) LookAgain();
          break;
      }
    }
  }

private:
  // Compares the records now with those the emulator was started on, and starts it again when
  // they differ.
  void LookAgain() {
    const std::string& rom = rom_;
    std::optional<Look> now;
    try {
      now.emplace(take_());
    } catch (const RomIoError& error) {
      Say(error.kind() == RomIoErrorKind::FileNotFound ? RomRemovedText(rom).Text()
                                                       : RomNotPlayableText(AboutFile(rom, error.what()).Text(), rom));
      return;
    } catch (const std::exception& error) {
      Say(RomNotPlayableText(error.what(), rom));
      return;
    }
    const std::vector<ValueChange> changes =
        ChangedValues(playing_.session.TableAsOpened(), now->session.TableAsOpened());
    const bool back = said_ == RomRemovedText(rom).Text();
    said_.clear();
    if (changes.empty()) {
      Note(RecordsAsTheyWereText(rom, name_, back).Text());
      return;
    }
    WriteChangeLines(changes, out_);
    out_.Flush();
    watch_.End(kGrace);
    playing_ = std::move(*now);
    Start();
    Note(PlayRestartedText(name_, rom));
  }

  // Says `text` unless it was the last thing said of a ROM that cannot be played.
  void Say(const std::string& text) {
    if (text == said_) return;
    Note(text);
    said_ = text;
  }

  void Note(const std::string& text) {
    err_.Write(text + "\n");
    err_.Flush();
  }

  ProgramWatch& watch_;
  const std::vector<std::string> words_;
  const std::string name_;
  const std::string rom_;  // as the command line named it, and as the emulator opens it
  Look playing_;           // the ROM as the running emulator opened it
  const Taker take_;
  StandardStream& out_;
  StandardStream& err_;
  std::string said_;
};

}  // namespace

PlayCommand::PlayCommand(CLI::App& command, ProcessHost& processes)
    : RomCommand(command, "Play ROM in an emulator, started again whenever the team records change", RomUse::Read),
      processes_(processes) {
  parser()
      .add_option("--emulator", emulator_, "The emulator to run, with its options; ROM's path is added last")
      ->type_name("COMMAND");
  parser().add_flag("--once", once_, "Start the emulator and wait for it, watching nothing");
#ifdef _WIN32
  const std::string usual = "fceux.exe, nestopia.exe or Mesen.exe\nfound beside zelvano-teams.exe or on PATH";
#else
  const std::string usual = "fceux, nestopia or mednafen found on PATH";
#endif
  parser().footer(
      "The emulator is --emulator's COMMAND, split into words as a shell splits them (quotes\n"
      "taken away, nothing expanded), with ROM's path as the last word; without it,\n"
      "ZELVANO_EMULATOR's; without that, the first of " +
      usual +
      ".\n"
      "Whenever ROM's team records change (the window's Save Current, import, set, a patch\n"
      "applied in place, a file renamed onto ROM), the changes are printed and the emulator is\n"
      "asked to end, as closing it would, and started again; a write that leaves them as they\n"
      "were restarts nothing, and a ROM removed is waited for. play itself writes nothing.\n"
      "Closing the emulator ends play (exit status 0, or 1 when the emulator failed); Ctrl-C\n"
      "ends the emulator, then play (130).\n");
}

PlayCommand::Emulator PlayCommand::ChosenEmulator() const {
  std::string command;
  std::string from;
  if (parser().count("--emulator") > 0) {
    command = emulator_;
    from = "--emulator";
  } else if (const auto variable = processes_.Variable(kVariable)) {
    command = *variable;
    from = kVariable;
  } else {
    for (const char* usual : kUsualEmulators)
      if (const auto found = processes_.FindProgram(usual)) return {usual, {*found}};
    throw DataError(NoEmulatorText(kSearched,
                                   "Name one with --emulator COMMAND or the ZELVANO_EMULATOR variable: zelvano-teams "
                                   "play game.nes --emulator \"mednafen -video.fs 0\""));
  }
  std::vector<std::string> words;
  try {
    words = CommandWords(command);
  } catch (const CommandWordsError& error) {
    throw UsageError(from + ": " + error.what());
  }
  if (words.empty()) throw UsageError(from + " names no program");
  const auto found = processes_.FindProgram(words.front());
  if (!found) throw DataError(EmulatorNotFoundText(ShownText(words.front()), from, HasFolder(words.front())));
  std::string name = std::move(words.front());
  words.front() = *found;
  return {std::move(name), std::move(words)};
}

int PlayCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err,
                          RomFiles& host) const {
  auto [named, words] = ChosenEmulator();
  // The file as named, an archive too: the usual emulators take a ROM out of one themselves.
  const std::string& rom = this->rom().rom;
  const std::string name = BaseName(named);
  words.push_back(RomWord(rom));
  std::unique_ptr<ProgramWatch> watch;
  try {
    watch = processes_.Watch(once_ ? std::string() : rom);
  } catch (const ProcessError& error) {
    throw DataError(NotWatchedText(rom, error.what()).Text());
  }
  // Each look takes the ROM as this command took it, out of an archive again where it is in one.
  const auto take = [this, &host]() {
    auto files = std::make_unique<RomFiles>(host, this->rom().member, MemberWayOut());
    EditingSession taken =
        TakenRom(this->rom(), RomAdmission(this->rom(), RomUse::Read), CommandLineWayOut(), true, *files);
    return Player::Look{std::move(files), std::move(taken)};
  };
  // Taken again once the watch is on, so that a write since is either in what the emulator opens
  // or in a change still to come.
  Player player(*watch, words, name, rom, once_ ? Player::Look{nullptr, session} : take(), take, out, err);
  // Said before the emulator can say anything.
  if (!once_) {
    err.Write(PlayingText(rom, words.front()) + "\n");
    err.Flush();
  }
  player.Start();
  return player.Run(!once_);
}

}  // namespace zelvano::cli
