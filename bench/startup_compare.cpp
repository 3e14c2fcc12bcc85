// Runs two programs side by side, alternately, and reports each one's median wall time and
// peak memory (maximum resident set) over the runs, and the ratios of the first to the second.
// Usage: startup_compare RUNS PROGRAM BASELINE

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double milliseconds;
  long peakKiB;
};

Run RunOnce(char* program) {
  char* argv[] = {program, nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (::posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program);
    std::exit(1);
  }
  return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: startup_compare RUNS PROGRAM BASELINE\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<double> times[2];
  std::vector<long> peaks[2];
  RunOnce(argv[2]);  // warm the file cache for both before measuring
  RunOnce(argv[3]);
  for (int i = 0; i < runs; ++i) {
    for (int which = 0; which < 2; ++which) {
      const Run run = RunOnce(argv[2 + which]);
      times[which].push_back(run.milliseconds);
      peaks[which].push_back(run.peakKiB);
    }
  }
  const double time[2] = {Median(times[0]), Median(times[1])};
  const long peak[2] = {Median(peaks[0]), Median(peaks[1])};
  std::printf("%-16s median %7.1f ms, peak %6ld KiB\n", "editor", time[0], peak[0]);
  std::printf("%-16s median %7.1f ms, peak %6ld KiB\n", "floor", time[1], peak[1]);
  std::printf("start-up ratio %.3f (goal within 1.10), peak memory above the floor %+.1f MB (goal within 5)\n",
              time[0] / time[1], static_cast<double>(peak[0] - peak[1]) / 1024.0);
  return 0;
}
