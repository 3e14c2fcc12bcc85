// The real zelvano_editor.exe on Windows (run under Wine with a window manager): started as a
// user starts it, driven through Windows' own input, its window and boxes read through Windows'
// own calls, and the ROM's bytes compared afterwards.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/team_table.h"
#include "support/temp_folder.h"
#include "support/wide_text.h"

namespace zelvano::testing {
namespace {

namespace fs = std::filesystem;

// Where the controls sit in the window's client area (the window has a fixed layout).
constexpr POINT kFirstField{72, 51};
constexpr POINT kLoadRom{51, 324};
constexpr POINT kSaveCurrent{227, 324};

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

void Send(std::vector<INPUT> inputs) {
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void Press(WORD key) { Send({Key(key, false), Key(key, true)}); }

void PressWithControl(WORD key) {
  Send({Key(VK_CONTROL, false), Key(key, false), Key(key, true), Key(VK_CONTROL, true)});
}

// A left click at a point of the screen, through the mouse's own input.
void ClickOnScreen(POINT at) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((at.x * 65535) / (width - 1));
  input.mi.dy = static_cast<LONG>((at.y * 65535) / (height - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  INPUT down = input;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  INPUT up = input;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  // The pointer arrives first, then the button: a hand moves before it clicks.
  Send({input});
  Send({down});
  Send({up});
}

// Any text, as characters rather than keys.
void TypeText(const std::wstring& text) {
  for (const wchar_t c : text) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wScan = c;
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    Send({down, up});
  }
}

// The program under test, started with its own folder elsewhere than the current one.
class Editor {
public:
  Editor(const fs::path& program, const std::vector<std::wstring>& arguments, const fs::path& currentFolder) {
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                currentFolder.wstring().c_str(), &startup, &process_) != 0;
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  ~Editor() {
    if (!started_) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.hProcess, 99);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }

  bool started() const { return started_; }

  // The program's visible top-level windows, the main window first as Windows orders them last.
  std::vector<HWND> Windows() const {
    struct Search {
      DWORD process;
      std::vector<HWND> found;
    } search{process_.dwProcessId, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* search = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if (owner == search->process && ::IsWindowVisible(window)) search->found.push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Waits for the main window and brings it to the front.
  HWND MainWindow() {
    if (main_ == nullptr && WaitFor([this] { return !Windows().empty(); })) main_ = Windows().back();
    if (main_ != nullptr) Activate(main_);
    return main_;
  }

  // The one window besides the main one (a box or a dialog), once it is there, brought to front.
  HWND Other() {
    HWND other = nullptr;
    WaitFor([&] {
      for (HWND window : Windows())
        if (window != main_) other = window;
      return other != nullptr;
    });
    if (other != nullptr) Activate(other);
    return other;
  }

  // True once the main window is the only one left on screen and has the focus again.
  bool OnlyTheMainWindowLeft() {
    return WaitFor([this] {
      const auto windows = Windows();
      return windows.size() == 1 && windows.front() == main_ && ::GetForegroundWindow() == main_;
    });
  }

  void Click(POINT client) {
    WaitUntilIdle();
    Activate(main_);
    ::ClientToScreen(main_, &client);
    ClickOnScreen(client);
  }

  // Replaces the first field's text with `digits` from the keyboard, a key at a time.
  void TypeIntoFirstField(const std::string& digits) {
    Click(kFirstField);
    std::vector<WORD> keys{VK_END, VK_BACK, VK_BACK, VK_BACK, VK_BACK};
    for (const char digit : digits) keys.push_back(static_cast<WORD>(digit));
    for (const WORD key : keys) {
      WaitUntilIdle();
      Press(key);
    }
  }

  // The text a box shows, as Windows copies it with Ctrl+C.
  static std::string CopiedText(HWND box) {
    Activate(box);
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    PressWithControl('C');
    std::string text;
    WaitFor(
        [&] {
          if (!::OpenClipboard(nullptr)) return false;
          if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
              text = Narrow(wide);
              ::GlobalUnlock(data);
            }
          }
          ::CloseClipboard();
          return !text.empty();
        },
        5000);
    return text;
  }

  // Closes the main window as its close button does and returns the exit status.
  DWORD CloseAndWait() {
    ::PostMessageW(main_, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return 99;
    DWORD code = 99;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

private:
  // Input is sent only once the program waits for it, as a person waits for the window to react.
  void WaitUntilIdle() const { ::WaitForInputIdle(process_.hProcess, 5000); }

  static void Activate(HWND window) {
    ::SetForegroundWindow(window);
    WaitFor([window] { return ::GetForegroundWindow() == window; }, 5000);
  }

  bool started_ = false;
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

// A folder whose name is not ASCII, holding a copy of the program (under `name`), its portraits
// and the demo ROM under a name that is not ASCII either.
class RealWindow : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (Wine draws on an X server)";
  }

  fs::path Install(const std::wstring& name, bool withPortraits = true) {
    const fs::path built = fs::absolute(fs::path(ZELVANO_EDITOR_PROGRAM));
    fs::create_directories(here_);
    fs::copy_file(built, here_ / name, fs::copy_options::overwrite_existing);
    if (withPortraits) fs::copy(built.parent_path() / "img", here_ / "img", fs::copy_options::recursive);
    fs::copy_file(built.parent_path() / "demo.nes", rom_, fs::copy_options::overwrite_existing);
    demo_ = ReadBytes(rom_);
    return here_ / name;
  }

  // The demo ROM with the first team's first value changed.
  Bytes Edited(std::uint8_t value) const {
    Bytes edited = demo_;
    edited[static_cast<std::size_t>(TeamOffset(0))] = value;
    return edited;
  }

  bool RomBecomes(const fs::path& rom, const Bytes& bytes) const {
    return WaitFor([&] { return ReadBytes(rom) == bytes; }, 10000);
  }

  TempFolder folder_;
  fs::path here_ = folder_.path() / Wide("Zelvano テスト");
  fs::path rom_ = here_ / Wide("ゲーム.nes");
  fs::path elsewhere_ = folder_.path();
  Bytes demo_;
};

TEST_F(RealWindow, OpensTheRomOnItsCommandLineSavesAnEditAndExitsZero) {
  Editor editor(Install(L"zelvano_editor.exe"), {rom_.wstring()}, elsewhere_);
  ASSERT_TRUE(editor.started());
  HWND window = editor.MainWindow();
  ASSERT_NE(window, nullptr) << "no window came up";
  EXPECT_EQ(TextOf(window), L"Zelvano Editor");
  // The portraits are found beside the program, not in the current folder: no box comes up.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(editor.OnlyTheMainWindowLeft());

  editor.TypeIntoFirstField("123");
  editor.Click(kSaveCurrent);
  EXPECT_TRUE(RomBecomes(rom_, Edited(123))) << "the edit did not reach exactly its byte";
  EXPECT_TRUE(editor.OnlyTheMainWindowLeft()) << "a save that works says nothing";
  EXPECT_EQ(editor.CloseAndWait(), 0u);
  EXPECT_EQ(ReadBytes(rom_), Edited(123));
}

// The error box's caption is the program's own file name, cut at its first dot.
TEST_F(RealWindow, TakesItsErrorBoxCaptionFromTheExeName) {
  Editor editor(Install(L"MyEditor.exe"), {(here_ / L"absent.nes").wstring()}, elsewhere_);
  ASSERT_NE(editor.MainWindow(), nullptr);
  HWND box = editor.Other();
  ASSERT_NE(box, nullptr) << "no error box for a missing ROM";
  EXPECT_EQ(TextOf(box), L"Myeditor");
  EXPECT_NE(Editor::CopiedText(box).find("\nFile not found."), std::string::npos);
  Press(VK_RETURN);
  EXPECT_TRUE(editor.OnlyTheMainWindowLeft()) << "the box stayed";
  EXPECT_EQ(editor.CloseAndWait(), 0u);
}

TEST_F(RealWindow, LooksForItsPortraitsBesideItself) {
  const fs::path program = Install(L"zelvano_editor.exe", false);
  Editor editor(program, {rom_.wstring()}, elsewhere_);
  ASSERT_NE(editor.MainWindow(), nullptr);
  HWND box = editor.Other();
  ASSERT_NE(box, nullptr) << "no error box for the missing portrait";
  EXPECT_EQ(TextOf(box), L"zelvano_editor");
  const std::string missing = Narrow((here_ / L"img" / L"nekketsu" / L"01.bmp").wstring());
  EXPECT_NE(Editor::CopiedText(box).find("Cannot open file \"" + missing + "\"."), std::string::npos);
  Press(VK_RETURN);
  EXPECT_TRUE(editor.OnlyTheMainWindowLeft()) << "the box stayed";
  EXPECT_EQ(editor.CloseAndWait(), 0u);
}

TEST_F(RealWindow, AWindowsErrorShowsTheErrorBoxAndWritesNothing) {
  Editor editor(Install(L"zelvano_editor.exe"), {rom_.wstring()}, elsewhere_);
  ASSERT_NE(editor.MainWindow(), nullptr);
  ASSERT_TRUE(editor.OnlyTheMainWindowLeft());
  // Another program holds the ROM without sharing it (root may write a read-only file).
  // The editor holds it only while it reads or writes; the first read may still be under way.
  HANDLE held = INVALID_HANDLE_VALUE;
  WaitFor([&] {
    held = ::CreateFileW(rom_.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return held != INVALID_HANDLE_VALUE;
  });
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  editor.TypeIntoFirstField("77");
  editor.Click(kSaveCurrent);
  HWND box = editor.Other();
  ::CloseHandle(held);
  ASSERT_NE(box, nullptr) << "no error box for a ROM held by another program";
  EXPECT_EQ(TextOf(box), L"zelvano_editor");
  EXPECT_NE(Editor::CopiedText(box).find("\nFile access denied."), std::string::npos);
  Press(VK_RETURN);
  EXPECT_TRUE(editor.OnlyTheMainWindowLeft()) << "the box stayed";
  EXPECT_EQ(ReadBytes(rom_), demo_);
  EXPECT_EQ(editor.CloseAndWait(), 0u);
}

// A second Load Rom proposes the ROM open now, in its own folder: Open opens that file, not the
// file of the same name in the folder the program was started from.
TEST_F(RealWindow, LoadRomProposesTheOpenRomInItsOwnFolder) {
  const fs::path program = Install(L"zelvano_editor.exe");
  const fs::path sameName = elsewhere_ / rom_.filename();
  {
    const Bytes other = Edited(200);
    std::ofstream out(sameName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
  }
  Editor editor(program, {rom_.wstring()}, elsewhere_);
  ASSERT_NE(editor.MainWindow(), nullptr);
  ASSERT_TRUE(editor.OnlyTheMainWindowLeft());

  editor.Click(kLoadRom);
  HWND dialog = editor.Other();
  ASSERT_NE(dialog, nullptr) << "the open dialog did not come up";
  Press(VK_RETURN);  // Open, on the name the dialog proposes
  ASSERT_TRUE(editor.OnlyTheMainWindowLeft()) << "the dialog did not open the file it proposed";

  editor.TypeIntoFirstField("45");
  editor.Click(kSaveCurrent);
  EXPECT_TRUE(RomBecomes(rom_, Edited(45))) << "the ROM the dialog proposed is not the one open";
  EXPECT_EQ(ReadBytes(sameName), Edited(200)) << "the file of the same name in the working folder was opened";
  EXPECT_EQ(editor.CloseAndWait(), 0u);
}

// When the key `path` under HKEY_CURRENT_USER was last written, or nothing when there is none.
std::optional<ULONGLONG> LastWritten(const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  FILETIME written{};
  const LONG status = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, &written);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
}

// The program keeps no settings: a ROM chosen in Windows' own dialog leaves nothing of Qt's in
// the registry (its file dialog's record of places, which Windows' dialog keeps itself).
TEST_F(RealWindow, WritesNothingToTheRegistry) {
  const wchar_t* const kQtsFileDialog = L"Software\\QtProject\\OrganizationDefaults\\FileDialog";
  const std::optional<ULONGLONG> before = LastWritten(kQtsFileDialog);
  Editor editor(Install(L"zelvano_editor.exe"), {rom_.wstring()}, elsewhere_);
  ASSERT_NE(editor.MainWindow(), nullptr);
  ASSERT_TRUE(editor.OnlyTheMainWindowLeft());
  editor.Click(kLoadRom);
  ASSERT_NE(editor.Other(), nullptr) << "the open dialog did not come up";
  Press(VK_RETURN);
  ASSERT_TRUE(editor.OnlyTheMainWindowLeft()) << "the dialog did not open the file it proposed";
  EXPECT_EQ(editor.CloseAndWait(), 0u);
  EXPECT_EQ(LastWritten(kQtsFileDialog), before) << "Qt's file dialog wrote its settings";
}

// The open dialog is Windows' own; however it closes, nothing of it stays and the window works.
struct DialogWay {
  const char* name;
  bool choose;  // type another ROM's name and press Return; otherwise press Escape
};

class RealWindowDialog : public RealWindow, public ::testing::WithParamInterface<DialogWay> {};

TEST_P(RealWindowDialog, IsWindowsOwnAndLeavesNothingBehind) {
  Editor editor(Install(L"zelvano_editor.exe"), {rom_.wstring()}, elsewhere_);
  ASSERT_NE(editor.MainWindow(), nullptr);
  ASSERT_TRUE(editor.OnlyTheMainWindowLeft());
  const fs::path other = here_ / Wide("もう一つ.nes");
  fs::copy_file(rom_, other);

  editor.Click(kLoadRom);
  HWND dialog = editor.Other();
  ASSERT_NE(dialog, nullptr) << "the open dialog did not come up";
  EXPECT_EQ(ClassOf(dialog), L"#32770") << "not Windows' own dialog";
  if (GetParam().choose) {
    // The dialog opens in the current ROM's folder: a click into its name box, the other
    // file's name typed, and Return opens it.
    HWND name = nullptr;
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
          if (ClassOf(child) != L"Edit" || !::IsWindowVisible(child)) return TRUE;
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&name));
    ASSERT_NE(name, nullptr) << "the dialog has no name box";
    RECT box{};
    ::GetWindowRect(name, &box);
    ClickOnScreen({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    // The box proposes the open ROM's name, and the click leaves the caret inside it: the whole
    // name is selected so that what is typed takes its place, as a user would select it.
    ::SendMessageW(name, EM_SETSEL, 0, -1);
    TypeText(other.filename().wstring());
    Press(VK_RETURN);
  } else {
    Press(VK_ESCAPE);
  }
  EXPECT_TRUE(editor.OnlyTheMainWindowLeft()) << "something of the dialog stayed on screen";

  editor.TypeIntoFirstField("45");
  editor.Click(kSaveCurrent);
  EXPECT_TRUE(RomBecomes(GetParam().choose ? other : rom_, Edited(45))) << "the next click did not save";
  EXPECT_EQ(ReadBytes(GetParam().choose ? rom_ : other), demo_);
  EXPECT_EQ(editor.CloseAndWait(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, RealWindowDialog,
                         ::testing::Values(DialogWay{"ReturnOnANameWithJapaneseCharacters", true},
                                           DialogWay{"Escape", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvano::testing
