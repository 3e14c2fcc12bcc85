// zelvano-teams play with a real emulator from Debian (fceux, found on PATH as a user's shell finds
// it in /usr/games), on an X server of its own (run under xvfb-run): its window comes up on the
// demo ROM, a value saved with `set` brings a new emulator process with a window of its own on a
// ROM holding the new value, and closing that window as a user would ends play with 0.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "support/running_program.h"

namespace zelvano::testing {
namespace {

using std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The running processes whose parent is `parent` and whose name is `name`.
std::set<long> Children(long parent, const std::string& name) {
  std::set<long> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "stat");
    std::string stat;
    std::getline(file, stat);
    // pid (comm) state ppid ...
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && state != "Z" && stat.substr(open + 1, close - open - 1) == name)
      children.insert(std::stol(id));
  }
  return children;
}

// The X server the test runs on, asked which windows belong to which process.
class Display {
public:
  Display() : x_(xcb_connect(nullptr, nullptr), &xcb_disconnect) {}

  bool connected() const { return !xcb_connection_has_error(x_.get()); }

  // The viewable top-level window of process `pid` (by _NET_WM_PID), or XCB_WINDOW_NONE.
  xcb_window_t WindowOf(long pid) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_.get())).data->root;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x_.get(), xcb_query_tree(x_.get(), root), nullptr),
                                       &std::free);
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(x_.get(), xcb_get_window_attributes(x_.get(), children[i]), nullptr),
          &std::free);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      Reply<xcb_get_property_reply_t> owner(
          xcb_get_property_reply(
              x_.get(), xcb_get_property(x_.get(), 0, children[i], Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
              nullptr),
          &std::free);
      if (owner && xcb_get_property_value_length(owner.get()) == 4 &&
          *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == static_cast<std::uint32_t>(pid))
        return children[i];
    }
    return XCB_WINDOW_NONE;
  }

  // Waits up to a generous limit for process `pid`'s window.
  xcb_window_t WaitForWindowOf(long pid) {
    const auto deadline = steady_clock::now() + kEventLimit;
    xcb_window_t window = WindowOf(pid);
    while (window == XCB_WINDOW_NONE && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      window = WindowOf(pid);
    }
    return window;
  }

  // Closes `window` as a window manager does when its user clicks its close button.
  void Close(xcb_window_t window) {
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = Atom("WM_PROTOCOLS");
    close.data.data32[0] = Atom("WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(x_.get());
  }

private:
  xcb_atom_t Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            x_.get(), xcb_intern_atom(x_.get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x_;
};

// The checksum fceux prints for the ROM it loaded: CRC-32 of everything after the iNES header.
std::string LoadedChecksum(const Bytes& rom) {
  const auto crc = crc32(0L, rom.data() + 16, static_cast<uInt>(rom.size() - 16));
  char text[32];
  std::snprintf(text, sizeof text, "ROM CRC32: 0x%08lx", static_cast<unsigned long>(crc));
  return text;
}

// The one child `fceux` of play that is not among `before`, once it runs.
long WaitForNewEmulator(long play, const std::set<long>& before) {
  const auto deadline = steady_clock::now() + kEventLimit;
  for (;;) {
    for (const long pid : Children(play, "fceux"))
      if (!before.contains(pid)) return pid;
    if (steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST(RealEmulator, StartsAgainWithItsWindowOnTheValueSetAndEndsWhenClosed) {
  if (!std::filesystem::exists("/usr/games/fceux")) GTEST_SKIP() << "needs Debian's fceux (./scripts/test installs it)";
  Display display;
  ASSERT_TRUE(display.connected()) << "no X display (run under xvfb-run)";
  TempFolder folder, home;
  const std::string rom = folder / "game.nes";
  std::filesystem::copy_file(ZELVANO_DEMO_ROM, rom);
  const Bytes before = ReadFile(rom);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // fceux keeps its settings under the home folder: a fresh one of the test's own.
  RunningProgram play(ZELVANO_TEAMS_PROGRAM, {"play", "game.nes"}, folder.path(),
                      {{"PATH", path + ":/usr/games"},
                       {"HOME", home.path().string()},
                       {"ZELVANO_EMULATOR", ""},
                       {"QT_QPA_PLATFORM", "xcb"},
                       {"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(play.WaitForError("Playing game.nes in /usr/games/fceux;")) << play.err();
  const long first = WaitForNewEmulator(play.pid(), {});
  ASSERT_NE(first, 0) << play.out() << play.err();
  EXPECT_NE(display.WaitForWindowOf(first), static_cast<xcb_window_t>(XCB_WINDOW_NONE));
  EXPECT_TRUE(play.WaitForOutput(LoadedChecksum(before))) << play.out();

  const int speed = before[StatOffset(2, 2, 1)];
  ASSERT_NE(speed, 60);
  ASSERT_EQ(RunProgram(ZELVANO_TEAMS_PROGRAM, {"set", "game.nes", "reihou", "2", "speed", "60"}, folder.path()).status,
            0);
  const Bytes after = ReadFile(rom);
  ASSERT_EQ(after[StatOffset(2, 2, 1)], 60);
  EXPECT_TRUE(play.WaitForOutput("Reihou member 2 SPEED: " + std::to_string(speed) + " -> 60\n")) << play.out();
  const long second = WaitForNewEmulator(play.pid(), {first});
  ASSERT_NE(second, 0) << play.out() << play.err();
  const xcb_window_t window = display.WaitForWindowOf(second);
  EXPECT_NE(window, static_cast<xcb_window_t>(XCB_WINDOW_NONE));
  // The emulator says what it loaded: the ROM with the new value.
  EXPECT_TRUE(play.WaitForOutput(LoadedChecksum(after))) << play.out();
  EXPECT_TRUE(Children(play.pid(), "fceux") == std::set<long>{second});

  display.Close(window);
  EXPECT_EQ(play.WaitForExit(), 0) << play.err();
  EXPECT_EQ(ReadFile(rom), after);
}

}  // namespace
}  // namespace zelvano::testing
