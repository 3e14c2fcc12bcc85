// Our patches against the common patcher's on the same ROM pairs: the size of each patch, the
// processor time, time and peak memory to make it and to apply it (each a process that reads two
// files and writes one), and whether each patcher's result, applied by the other one, gives the
// target. Ours are made by MAKE_PATCH and applied by zelvano-teams apply; both appliers apply our
// patch. On the 16 MiB pairs, zelvano-teams merge of the source and our patch is timed against
// apply too.
// Usage: patch_compare FLIPS MAKE_PATCH TEAMS [RUNS]   (ZELVANO_ONLY_PAIR=TEXT,
// ZELVANO_ONLY_KIND=ips|bps narrow it down; ZELVANO_KEEP_PAIRS=1 keeps the files.)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "patch/patch_kind.h"
#include "host/standard_descriptors.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zelvano::patch::Bytes;

// A made-up ROM with the textures of a real one: incompressible stretches, padding runs,
// repeated short patterns, and blocks that repeat earlier ones with a few changes.
Bytes RomLike(std::size_t size, std::mt19937& random) {
  Bytes rom{'N', 'E', 'S', 0x1A, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  while (rom.size() < size) {
    const std::size_t length = std::min(size - rom.size(), 256 + below(8192));
    switch (below(5)) {
      case 0:
        rom.insert(rom.end(), length, below(2) ? 0xFF : 0x00);
        break;
      case 1: {
        Bytes pattern(2 + below(15));
        for (auto& byte : pattern) byte = static_cast<std::uint8_t>(random());
        for (std::size_t i = 0; i < length; ++i) rom.push_back(pattern[i % pattern.size()]);
        break;
      }
      case 2:
        if (rom.size() > length) {
          const std::size_t from = below(rom.size() - length);
          for (std::size_t i = 0; i < length; ++i)
            rom.push_back(below(50) ? rom[from + i] : static_cast<std::uint8_t>(random()));
          break;
        }
        [[fallthrough]];
      default:
        for (std::size_t i = 0; i < length; ++i) rom.push_back(static_cast<std::uint8_t>(random()));
    }
  }
  return rom;
}

struct Pair {
  std::string name;
  Bytes source, target;
  bool ips = true;  // IPS cannot express a file past 16 MiB
};

std::vector<Pair> Pairs() {
  std::mt19937 random(20260105);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<Pair> pairs;
  const auto add = [&](std::string name, std::size_t size, const std::function<void(Bytes&)>& edit) {
    Pair pair{std::move(name), RomLike(size, random), {}};
    pair.target = pair.source;
    edit(pair.target);
    // Neither patcher makes an IPS of a file past 16 MiB: its offsets have three bytes.
    pair.ips = pair.target.size() <= (std::size_t{16} << 20);
    pairs.push_back(std::move(pair));
  };
  add("team records: 12 values of 100", 262160, [&](Bytes& rom) {
    for (int i = 0; i < 12; ++i) rom[0x1AC85 + below(100)] = static_cast<std::uint8_t>(random());
  });
  add("2,000 single bytes, 256 KiB", 262160, [&](Bytes& rom) {
    for (int i = 0; i < 2000; ++i) rom[below(rom.size())] ^= static_cast<std::uint8_t>(1 + below(255));
  });
  add("300 clusters a few bytes apart, 1 MiB", 1048592, [&](Bytes& rom) {
    for (int c = 0; c < 300; ++c) {
      std::size_t at = below(rom.size() - 200);
      for (int i = 0; i < 8; ++i, at += 1 + below(8)) rom[at] ^= static_cast<std::uint8_t>(1 + below(255));
    }
  });
  add("80 blocks rewritten, a third of them fills, 1 MiB", 1048592, [&](Bytes& rom) {
    for (int b = 0; b < 80; ++b) {
      const std::size_t length = 16 + below(600);
      const std::size_t at = below(rom.size() - length);
      const bool fill = b % 3 == 0;
      const auto value = static_cast<std::uint8_t>(random());
      for (std::size_t i = 0; i < length; ++i) rom[at + i] = fill ? value : static_cast<std::uint8_t>(random());
    }
  });
  add("20 insertions and deletions, 1 MiB", 1048592, [&](Bytes& rom) {
    for (int e = 0; e < 20; ++e) {
      const std::size_t at = below(rom.size() - 200);
      const std::size_t length = 1 + below(100);
      if (e % 2) {
        rom.erase(rom.begin() + static_cast<long>(at), rom.begin() + static_cast<long>(at + length));
      } else {
        Bytes inserted(length);
        for (auto& byte : inserted) byte = static_cast<std::uint8_t>(random());
        rom.insert(rom.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
      }
    }
  });
  add("grown by 512 KiB of new data, 1 MiB", 1048592, [&](Bytes& rom) {
    const Bytes more = RomLike(512 * 1024, random);
    rom.insert(rom.end(), more.begin() + 16, more.end());
  });
  add("expanded hack: 256 KiB grown to 512 KiB, a few edits", 262160, [&](Bytes& rom) {
    const Bytes more = RomLike(256 * 1024, random);
    rom.insert(rom.end(), more.begin() + 16, more.end());
    rom[4] = 16;  // the header's count of 16 KiB program banks
    for (int i = 0; i < 40; ++i) rom[below(262160)] ^= static_cast<std::uint8_t>(1 + below(255));
  });
  const auto insert = [&](Bytes& rom) {
    Bytes inserted(1000);
    for (auto& byte : inserted) byte = static_cast<std::uint8_t>(random());
    const std::size_t at = 16 + below(rom.size() - 16);
    rom.insert(rom.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
  };
  add("1,000 bytes inserted, 1 MiB", 1048592, insert);
  add("300 edits, 16 MiB", 16 << 20, [&](Bytes& rom) {
    for (int e = 0; e < 300; ++e) {
      const std::size_t at = below(rom.size() - 16);
      for (std::size_t i = 0, length = 1 + below(16); i < length; ++i)
        rom[at + i] = static_cast<std::uint8_t>(random());
    }
  });
  add("1,000 bytes inserted, 16 MiB", 16 << 20, insert);
  add("1% of the bytes, in blocks, 16 MiB", 16 << 20, [&](Bytes& rom) {
    for (int b = 0; b < 1700; ++b) {
      const std::size_t at = below(rom.size() - 100);
      for (std::size_t i = 0; i < 100; ++i) rom[at + i] = static_cast<std::uint8_t>(random());
    }
  });
  add("every byte, 16 MiB", 16 << 20, [&](Bytes& rom) {
    for (auto& byte : rom) byte = static_cast<std::uint8_t>(~byte);
  });
  return pairs;
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of a program: its time in milliseconds (-1 when it failed), the processor time it took
// (user and system), and its peak resident size.
struct Run {
  double ms = -1;
  double cpuMs = 0;
  double peakMib = 0;
};

// Runs the program with its output and errors discarded, from this process.
Run RunHere(char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = -1;
  rusage usage{};
  const bool ran =
      posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) == 0 && wait4(child, &status, 0, &usage) == child;
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  Run run;
  if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.ms = std::chrono::duration<double, std::milli>(end - start).count();
  const auto millis = [](const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + time.tv_usec / 1e3; };
  run.cpuMs = millis(usage.ru_utime) + millis(usage.ru_stime);
  run.peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives KiB
  return run;
}

std::string self;       // this program, for the runs through a small process
std::string runReport;  // where that process writes what it measured

// Runs the program through a fresh copy of this program that holds no ROM pairs: a child's peak
// resident size counts its parent's memory until it starts its own program.
Run Timed(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {self, "--run"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (const std::string& argument : all) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, runReport.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  int status = -1;
  const bool ran = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  Run run;
  if (!ran) return run;
  std::ifstream(runReport) >> run.ms >> run.cpuMs >> run.peakMib;
  return run;
}

// Medians of time, processor time and peak memory over the runs; a failed run fails them all.
struct Measured {
  double ms = -1;
  double cpuMs = 0;
  double peakMib = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Measured Summary(const std::vector<Run>& runs) {
  std::vector<double> times, cpuTimes, peaks;
  for (const Run& run : runs) {
    if (run.ms < 0) return {};
    times.push_back(run.ms);
    cpuTimes.push_back(run.cpuMs);
    peaks.push_back(run.peakMib);
  }
  return {Median(times), Median(cpuTimes), Median(peaks)};
}

// Runs `ours` and `theirs` alternately, `runs` times each, `prepare` before every run.
std::pair<Measured, Measured> Alternating(int runs, const std::vector<std::string>& ours,
                                          const std::vector<std::string>& theirs,
                                          const std::function<void()>& prepare) {
  std::vector<Run> mine, other;
  for (int run = 0; run < runs; ++run) {
    prepare();
    mine.push_back(Timed(ours));
    prepare();
    other.push_back(Timed(theirs));
  }
  return {Summary(mine), Summary(other)};
}

// How the two patchers' medians compare: processor time, time and peak memory, ours then Flips's.
constexpr const char* kTimesHead = "cpu: ours ms Flips ms  time  wall: ours ms Flips ms  time  ours MB Flips MB";
std::string Times(const Measured& ours, const Measured& theirs) {
  char text[160];
  std::snprintf(text, sizeof text, "cpu: %8.2f %8.2f %5.2f  wall: %8.2f %8.2f %5.2f  %7.1f %8.1f", ours.cpuMs,
                theirs.cpuMs, ours.cpuMs / theirs.cpuMs, ours.ms, theirs.ms, ours.ms / theirs.ms, ours.peakMib,
                theirs.peakMib);
  return text;
}

// The system's load average over the last minute (0 where it does not say).
double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// merge against apply on one pair and kind: the medians, and whether both made the same file.
struct MergeRow {
  std::string name;
  Measured merge, apply;
  bool same;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    zelvano::OpenStandardDescriptors();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "patch_compare: %s\n", error.what());
    return 1;
  }
  if (argc > 2 && std::string(argv[1]) == "--run") {
    const Run run = RunHere(argv + 2);
    std::printf("%.4f %.4f %.2f\n", run.ms, run.cpuMs, run.peakMib);
    return run.ms < 0;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: patch_compare FLIPS MAKE_PATCH TEAMS [RUNS]\n");
    return 2;
  }
  const std::string flips = fs::absolute(argv[1]).string();
  const std::string ours = fs::absolute(argv[2]).string();
  const std::string teams = fs::absolute(argv[3]).string();
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  const fs::path folder = fs::temp_directory_path() / ("zelvano-patch-compare-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string source = (folder / "source.nes").string();
  const std::string target = (folder / "target.nes").string();
  const std::string mine = (folder / "ours").string();
  const std::string theirs = (folder / "theirs").string();
  const std::string applied = (folder / "applied.nes").string();
  const auto removeApplied = [&] { fs::remove(applied); };
  self = fs::canonical("/proc/self/exe").string();
  runReport = (folder / "run.txt").string();

  // The machine may be shared: how busy it was is said with the times.
  const double startLoad = LoadAverage();
  int failures = 0;
  std::vector<MergeRow> mergeRows;
  std::printf("%-52s %4s %10s %10s %5s | make: %s | apply: %s | %s\n", "pair", "kind", "ours B", "Flips B", "size",
              kTimesHead, kTimesHead, "cross-applied");
  for (const Pair& pair : Pairs()) {
    if (const char* only = std::getenv("ZELVANO_ONLY_PAIR"); only && pair.name.find(only) == std::string::npos)
      continue;
    Write(source, pair.source);
    Write(target, pair.target);
    for (const char* kind : {"ips", "bps"}) {
      if (std::string(kind) == "ips" && !pair.ips) continue;
      if (const char* only = std::getenv("ZELVANO_ONLY_KIND"); only && std::string(only) != kind) continue;
      const std::string mineFile = mine + "." + kind;
      const std::string theirsFile = theirs + "." + kind;
      // Making a BPS takes seconds on the largest pairs: fewer runs.
      const int kindRuns = std::string(kind) == "ips" ? runs : std::min(runs, 3);
      const auto [makeOurs, makeTheirs] =
          Alternating(kindRuns, {ours, kind, source, target, mineFile},
                      {flips, "--create", "--exact", std::string("--") + kind, source, target, theirsFile}, [] {});
      // Both apply our patch: zelvano-teams as a user runs it, Flips as its users do.
      const auto [applyOurs, applyTheirs] =
          Alternating(runs, {teams, "apply", source, mineFile, "--output", applied},
                      {flips, "--apply", "--exact", mineFile, source, applied}, removeApplied);
      if (makeOurs.ms < 0 || makeTheirs.ms < 0 || applyOurs.ms < 0 || applyTheirs.ms < 0) {
        std::printf("%-52s %4s a patcher failed\n", pair.name.c_str(), kind);
        ++failures;
        continue;
      }
      const auto ourSize = fs::file_size(mineFile);
      const auto theirSize = fs::file_size(theirsFile);
      // Ours applied by Flips, and Flips's by ours, must both give the target.
      removeApplied();
      const bool flipsTakesOurs =
          Timed({flips, "--apply", "--exact", mineFile, source, applied}).ms >= 0 && Read(applied) == pair.target;
      bool oursTakesFlips = false;
      try {
        oursTakesFlips = zelvano::patch::ApplyPatch(pair.source, Read(theirsFile)).target == pair.target;
      } catch (const std::exception&) {}
      failures += !flipsTakesOurs + !oursTakesFlips;
      std::printf("%-52s %4s %10ju %10ju %5.2f | make: %s | apply: %s | %s\n", pair.name.c_str(), kind,
                  static_cast<std::uintmax_t>(ourSize), static_cast<std::uintmax_t>(theirSize),
                  static_cast<double>(ourSize) / static_cast<double>(theirSize), Times(makeOurs, makeTheirs).c_str(),
                  Times(applyOurs, applyTheirs).c_str(), flipsTakesOurs && oursTakesFlips ? "both ok" : "MISMATCH");
      std::fflush(stdout);
      // Merging a patch into its source reads and writes what applying it does, and compares each
      // byte once: at 16 MiB it takes no more than twice applying's time.
      if (pair.source.size() >= (std::size_t{16} << 20)) {
        const std::string merged = (folder / "merged.nes").string();
        const auto [merge, apply] = Alternating(runs, {teams, "merge", source, mineFile, "--output", merged},
                                                {teams, "apply", source, mineFile, "--output", applied}, [&] {
                                                  fs::remove(merged);
                                                  removeApplied();
                                                });
        // The last run made only the applied file: the merged one is made again to compare.
        fs::remove(merged);
        const bool same = merge.ms >= 0 && apply.ms >= 0 &&
                          Timed({teams, "merge", source, mineFile, "--output", merged}).ms >= 0 &&
                          Read(merged) == Read(applied);
        failures += !same;
        mergeRows.push_back({pair.name + " (" + kind + ")", merge, apply, same});
      }
    }
  }
  // After the table, so that its rows stay as they are read.
  for (const MergeRow& row : mergeRows)
    std::printf("%-52s merge: %8.2f apply: %8.2f %5.2f %s merge/apply\n", row.name.c_str(), row.merge.ms, row.apply.ms,
                row.merge.ms / row.apply.ms, row.same ? "same" : "MISMATCH");
  std::printf(
      "size and time: ours / Flips; cpu: user and system time, wall: from start to exit; MB: peak resident size; "
      "medians of %d alternating runs each (making a BPS: %d); "
      "load average %.1f at the start, %.1f at the end; %u cores\n",
      runs, std::min(runs, 3), startLoad, LoadAverage(), std::thread::hardware_concurrency());
  if (!std::getenv("ZELVANO_KEEP_PAIRS")) fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}
