// Starts the real program on an X display, waits for its window, checks its title, client size
// and WM_CLASS (against the desktop entry's StartupWMClass), closes it as a window manager would
// (WM_DELETE_WINDOW) and expects exit code 0.
// Arguments after PROGRAM go to it. With --error-box first, an error box (captioned with the
// program's title) must come up and is closed; without it, none may come up.
// Usage: real_window_check [--error-box] PROGRAM [ARGUMENT...]   (run under xvfb-run)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kTitle = "Zelvano Editor";
constexpr const char* kErrorBoxTitle = "zelvano_editor";

// XCB replies are allocated with malloc and belong to the caller, hence free as the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads any text property, not just titles. The limit of 256 counts four-byte units, so up to 1024
// bytes are returned. A missing property or one of another type gives an empty string. The length
// is passed explicitly, so embedded NULs survive, which the WM_CLASS check in main depends on.
std::string Title(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 256), nullptr), &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The viewable top-level window named `title`, or XCB_WINDOW_NONE.
xcb_window_t FindWindow(xcb_connection_t* x, xcb_window_t root, xcb_atom_t netName, xcb_atom_t utf8,
                        const char* title = kTitle) {
  // Only direct children of the root are searched, so this relies on no window manager having
  // reparented the program's window into a frame.
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr), &std::free);
  if (!tree) return XCB_WINDOW_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr), &std::free);
    // A window can vanish between the tree query and this one; its reply is then null and it is
    // skipped.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (Title(x, children[i], netName, utf8) == title ||
        Title(x, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title)
      return children[i];
  }
  return XCB_WINDOW_NONE;
}

// Asks politely, by message, so the program runs its own closing code and can return an exit code.
// With an empty event mask the server delivers the event to the client that created the window.
void Close(xcb_connection_t* x, xcb_window_t window) {
  xcb_client_message_event_t close{};
  close.response_type = XCB_CLIENT_MESSAGE;
  close.format = 32;
  close.window = window;
  close.type = Atom(x, "WM_PROTOCOLS");
  close.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
  close.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
  // Requests are buffered. After the last Close, main only polls waitpid, so without this flush
  // the message might never leave.
  xcb_flush(x);
}

// Returns 1 so that main can return the call directly. A child of 0 means nothing to kill: not
// started, or already reaped. The test matters because kill with pid 0 would signal this process's
// own group.
int Fail(const char* what, pid_t child) {
  std::printf("FAIL: %s\n", what);
  if (child > 0) ::kill(child, SIGKILL);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Index of PROGRAM in argv: 1 normally, 2 after --error-box. From there argv serves unchanged as
  // the child's own argument list, with its closing null pointer.
  int first = 1;
  const bool errorBox = argc > 1 && std::strcmp(argv[1], "--error-box") == 0;
  if (errorBox) ++first;
  if (argc <= first) return Fail("usage: real_window_check [--error-box] PROGRAM [ARGUMENT...]", 0);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, so the error state is queried instead of
  // testing for null.
  if (xcb_connection_has_error(x)) return Fail("no X display (run under xvfb-run)", 0);
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(x, &xcb_disconnect);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const xcb_atom_t netName = Atom(x, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(x, "UTF8_STRING");

  pid_t child = 0;
  // The path is used as given, without a PATH search, and failure is a nonzero return value.
  // Passing environ hands the child the same DISPLAY.
  if (::posix_spawn(&child, argv[first], nullptr, nullptr, argv + first, environ) != 0)
    return Fail("cannot start the program", 0);

  xcb_window_t window = XCB_WINDOW_NONE;
  // 200 tries of 50 ms make the 10 s named in the message below.
  for (int tries = 0; tries < 200 && window == XCB_WINDOW_NONE; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = FindWindow(x, root, netName, utf8);
  }
  if (window == XCB_WINDOW_NONE) return Fail("no window titled \"Zelvano Editor\" came up in 10 s", child);
  std::printf("window titled \"%s\" is up\n", kTitle);

  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr), &std::free);
  if (!geometry) return Fail("cannot read the window's geometry", child);
  std::printf("client area %u x %u\n", geometry->width, geometry->height);

  // WM_CLASS is "instance\0class\0"; a dock matches the class to the entry's StartupWMClass.
  const std::string wmClass = Title(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  // For "app\0App\0" find gives 3, so the class starts at 4 and is "App\0", its closing NUL
  // included. Without any NUL, npos + 1 wraps to 0 and the whole value is taken.
  const std::string className = wmClass.substr(std::min(wmClass.find('\0') + 1, wmClass.size()));
  std::printf("WM_CLASS class \"%s\"\n", className.c_str());
  // Accepts the class with or without its closing NUL.
  if (className != std::string(ZELVANO_WM_CLASS) + '\0' && className != ZELVANO_WM_CLASS)
    return Fail("WM_CLASS is not the desktop entry's StartupWMClass", child);
  if (geometry->width != 281 || geometry->height != 353) return Fail("client area is not 281 x 353", child);

  // The ROM named on the command line is opened once the window is up; give it time to fail.
  xcb_window_t box = XCB_WINDOW_NONE;
  // An expected box gets up to 10 s and ends the loop as soon as it shows. Proving that none comes
  // means waiting the full time, so that case is cut to 20 tries, or 1 s.
  for (int tries = 0; tries < (errorBox ? 200 : 20) && box == XCB_WINDOW_NONE; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    box = FindWindow(x, root, netName, utf8, kErrorBoxTitle);
  }
  if (errorBox && box == XCB_WINDOW_NONE) return Fail("no error box came up", child);
  if (!errorBox && box != XCB_WINDOW_NONE) return Fail("an error box came up", child);
  if (box != XCB_WINDOW_NONE) {
    std::printf("an error box is up\n");
    Close(x, box);
    // The main window is asked to close only after the box has gone, or after 10 s at the latest.
    for (int tries = 0; tries < 200 && FindWindow(x, root, netName, utf8, kErrorBoxTitle) != XCB_WINDOW_NONE; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  Close(x, window);

  int status = 0;
  for (int tries = 0; tries < 200; ++tries) {
    // With WNOHANG waitpid returns 0 while the child still runs, so the loop keeps its own time
    // limit.
    if (::waitpid(child, &status, WNOHANG) == child) {
      // A child ended by a signal has no exit code to read. From here on Fail gets 0, because the
      // child is reaped and its pid may already belong to another process.
      if (!WIFEXITED(status)) return Fail("the program did not exit normally", 0);
      std::printf("exit code %d\n", WEXITSTATUS(status));
      return WEXITSTATUS(status) == 0 ? 0 : Fail("exit code is not 0", 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Fail("the program did not end within 10 s of closing its window", child);
}
