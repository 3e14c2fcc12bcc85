// What `zelvano-teams play` costs while nothing changes, and how soon it restarts the emulator
// after a change: play runs on a ROM in a temporary folder with the tests' stand-in emulator.
// First it is left alone for SECONDS (60 unless given) and the CPU time it used meanwhile is read
// from the kernel's account of it (/proc/PID/schedstat, in nanoseconds); then a team value is
// written in place, as the window's Save Current writes it, RESTARTS times (20), each time
// timing from the write's close to the new emulator's first line.
// Usage: play_bench [SECONDS [RESTARTS]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kRecords = 0x1AC85;  // the team records in a ROM with its iNES header
constexpr long kRomSize = kRecords + 100 + 64;

// The nanoseconds process `pid` has run on a CPU.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
  long long ran = -1;
  file >> ran;
  return ran;
}

// Reads `fd` until `text` has arrived `count` times in all, or 10 s pass; false then.
bool ReadUntil(int fd, std::string& seen, const std::string& text, std::size_t count) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::size_t found = 0;
    for (auto at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1)) ++found;
    if (found >= count) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int restarts = argc > 2 ? std::atoi(argv[2]) : 20;
  std::string pattern = (std::filesystem::temp_directory_path() / "zelvano-play-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  const std::string rom = (folder / "game.nes").string();
  {
    std::vector<char> bytes(kRomSize, 0);
    bytes[0] = 'N', bytes[1] = 'E', bytes[2] = 'S', bytes[3] = 0x1A;
    std::ofstream(rom, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  int out[2];
  if (::pipe(out) != 0) return 1;
  const pid_t play = ::fork();
  if (play == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    if (::chdir(pattern.c_str()) != 0) ::_exit(126);
    const std::string emulator = std::string("'") + ZELVANO_STAND_IN_PROGRAM + "'";
    ::execl(ZELVANO_TEAMS_PROGRAM, "zelvano-teams", "play", "game.nes", "--emulator", emulator.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string seen;
  int status = 1;
  if (!ReadUntil(out[0], seen, " started as ", 1)) {
    std::fprintf(stderr, "play did not start its emulator\n");
  } else {
    const long long before = CpuNanoseconds(play);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long long idle = CpuNanoseconds(play) - before;
    std::printf("play idle for %d s, its emulator running: %.3f ms of CPU time (%.5f%% of one core)\n", seconds,
                idle / 1e6, idle / 1e7 / seconds);

    std::vector<double> latencies;
    for (int i = 1; i <= restarts; ++i) {
      const int rom_fd = ::open(rom.c_str(), O_WRONLY);
      const unsigned char value = static_cast<unsigned char>(i);
      if (rom_fd < 0 || ::pwrite(rom_fd, &value, 1, kRecords) != 1) break;
      ::close(rom_fd);
      const auto written = Clock::now();
      if (!ReadUntil(out[0], seen, " started as ", static_cast<std::size_t>(i) + 1)) break;
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    }
    if (static_cast<int>(latencies.size()) == restarts && restarts > 0) {
      std::sort(latencies.begin(), latencies.end());
      std::printf(
          "restart after a write that changes the records, %d writes: median %.0f ms, max %.0f ms "
          "(goal: within 1 s)\n",
          restarts, latencies[latencies.size() / 2], latencies.back());
      status = 0;
    } else {
      std::fprintf(stderr, "play did not restart its emulator after a write\n");
    }
  }
  ::kill(play, SIGINT);
  int raw = 0;
  ::waitpid(play, &raw, 0);
  ::close(out[0]);
  std::filesystem::remove_all(folder);
  return status;
}
