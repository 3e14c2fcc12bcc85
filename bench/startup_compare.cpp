// Runs two programs side by side, alternately, and reports each one's median wall time and
// peak memory (maximum resident set) over the runs, and the ratios of the first to the second.
// By default a run is timed from exec to the program's exit (the start-up programs quit at
// their first paint, on the offscreen platform unless QT_QPA_PLATFORM says otherwise). With
// --mapped (built where libxcb is) it is timed from exec to the program's first top-level window
// being mapped on the X server of DISPLAY, as a desktop sees a program come up; the program
// still runs to its exit before the next one starts.
// Usage: startup_compare [--mapped] RUNS PROGRAM BASELINE

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#ifdef ZELVANO_STARTUP_X11
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double milliseconds;
  long peakKiB;
};

[[noreturn]] void Fail(const char* what, const char* program) {
  std::fprintf(stderr, "%s: %s\n", program, what);
  std::exit(1);
}

pid_t Start(char* program) {
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) Fail("cannot start", program);
  return child;
}

long Finish(pid_t child, char* program) {
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("failed", program);
  return usage.ru_maxrss;
}

// Some X server's notices of top-level windows being mapped.
class MapWatch {
public:
#ifdef ZELVANO_STARTUP_X11
  MapWatch() : x_(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
    if (xcb_connection_has_error(x_.get())) Fail("cannot open the display", "startup_compare");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(x_.get())).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x_.get());
  }

  // The time the next top-level window is mapped; the program's exit first means a failure.
  Clock::time_point NextMapped(pid_t child, char* program) {
    pollfd watched{xcb_get_file_descriptor(x_.get()), POLLIN, 0};
    for (;;) {
      while (
          std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_poll_for_event(x_.get()), &std::free}) {
        const auto now = Clock::now();
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
        const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        if (mapped->event == root_ && !mapped->override_redirect) return now;
      }
      if (xcb_connection_has_error(x_.get())) Fail("lost the display", "startup_compare");
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) Fail("ended before mapping a window", program);
      ::poll(&watched, 1, 10);
    }
  }

private:
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x_;
  xcb_window_t root_ = 0;
#else
  Clock::time_point NextMapped(pid_t, char*) {
    Fail("built without libxcb: --mapped is not available", "startup_compare");
  }
#endif
};

Run RunOnce(char* program, MapWatch* watch) {
  const auto start = Clock::now();
  const pid_t child = Start(program);
  const std::optional<Clock::time_point> mapped =
      watch != nullptr ? std::optional(watch->NextMapped(child, program)) : std::nullopt;
  const long peak = Finish(child, program);
  const auto end = mapped.value_or(Clock::now());
  return {std::chrono::duration<double, std::milli>(end - start).count(), peak};
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool mapped = argc > 1 && std::strcmp(argv[1], "--mapped") == 0;
  if (mapped) {
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: startup_compare [--mapped] RUNS PROGRAM BASELINE\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  if (!mapped && std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::optional<MapWatch> watch;
  if (mapped) watch.emplace();
  MapWatch* watching = watch ? &*watch : nullptr;
  std::vector<double> times[2];
  std::vector<long> peaks[2];
  RunOnce(argv[2], watching);  // warm the file cache for both before measuring
  RunOnce(argv[3], watching);
  for (int i = 0; i < runs; ++i) {
    for (int which = 0; which < 2; ++which) {
      const Run run = RunOnce(argv[2 + which], watching);
      times[which].push_back(run.milliseconds);
      peaks[which].push_back(run.peakKiB);
    }
  }
  const double time[2] = {Median(times[0]), Median(times[1])};
  const long peak[2] = {Median(peaks[0]), Median(peaks[1])};
  const char* until = mapped ? "to the window mapped" : "to the first paint";
  std::printf("%-16s median %7.1f ms %s, peak %6ld KiB\n", "editor", time[0], until, peak[0]);
  std::printf("%-16s median %7.1f ms %s, peak %6ld KiB\n", "floor", time[1], until, peak[1]);
  std::printf("start-up ratio %.3f (goal within %s), peak memory above the floor %+.1f MB (goal within 5)\n",
              time[0] / time[1], mapped ? "1.07" : "1.10", static_cast<double>(peak[0] - peak[1]) / 1024.0);
  return 0;
}
