/*
 * Starts one child program on Windows and waits in one place for its end, a console interrupt or a
 * change to a named file. A watch registers the console handler and opens its folder reads when it
 * is made; Start launches the program, Wait sleeps on all the handles together, and End asks the
 * program's windows to close before it terminates the process. The console handler runs on another
 * thread and shares only two events and an atomic status with the rest. The host object makes
 * these watches, reads environment variables and finds programs on disk.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "host/host_file.h"
#include "host/process_host.h"
#include "host/windows_text.h"

namespace zelvano {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using host::Utf8;
using host::Wide;

// The system's words for a Windows error; a text that names its subject ("%1") names `subject`.
[[noreturn]] void Fail(DWORD error, const std::wstring& subject = {}) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system allocated this text, so it is copied before LocalFree; a length of 0 leaves the
  // message empty and the error's number is reported instead.
  std::wstring message = length && text ? std::wstring(text, length) : L"";
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves "%1" standing in the text, so "%1 is not a valid Win32
  // application" gets the program's path here.
  if (const auto insert = message.find(L"%1"); insert != std::wstring::npos) message.replace(insert, 2, subject);
  throw ProcessError(message.empty() ? "Windows error " + std::to_string(error) : Utf8(message));
}

// A handle closed when it goes.
class OwnedHandle {
public:
  // CreateFileW reports failure as INVALID_HANDLE_VALUE and CreateEventW as null; folding both
  // into null lets callers test get() alone.
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  // The old handle moves into the temporary and is closed when that dies, so assigning an empty
  // OwnedHandle closes at the end of the statement.
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~OwnedHandle() {
    if (handle_) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};

// The console's interrupts reach a handler on a thread of the system's; it only says so here.
// Made once and never closed, since that thread may still be waiting on them as the process ends.
const HANDLE interruptEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
// Set by the watch's destructor to release a handler that is holding up a close, logoff or
// shutdown.
const HANDLE finishedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
// Atomic because the system's handler thread writes it. It is stored before interruptEvent is set,
// so whoever wakes on the event reads the new status.
std::atomic<int> interruptStatus{0};

BOOL WINAPI OnConsoleControl(DWORD control) {
  switch (control) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interruptStatus = 130;
      ::SetEvent(interruptEvent);
      // TRUE marks the event as handled; otherwise the default handler would end this process
      // before it could close its program.
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns: its program is ended first.
      interruptStatus = 129;
      ::SetEvent(interruptEvent);
      ::WaitForSingleObject(finishedEvent, 4000);
      return TRUE;
    default:
      return FALSE;
  }
}

// One argument as the C runtime's parser reads it back (CommandLineToArgvW's rules).
std::wstring Quoted(const std::wstring& argument) {
  // Backslashes alone need no quoting, as the parser takes them literally unless a quote follows.
  // An empty argument does need quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  // The loop leaves only through the break at the end of the argument, which comes before the
  // increment, so the iterator never passes the end.
  for (auto at = argument.begin();; ++at) {
    std::size_t backslashes = 0;
    while (at != argument.end() && *at == L'\\') {
      ++at;
      ++backslashes;
    }
    if (at == argument.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (*at == L'"') {
      // Doubled for the backslashes themselves, plus one to escape the quote: one backslash before
      // a quote comes out as three, then the quote.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += *at;
  }
  return quoted + L"\"";
}

// Carries the process to look for into CollectWindow and the windows found back out, through
// EnumWindows' single LPARAM.
struct VisibleWindows {
  DWORD process;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM into) {
  auto* found = reinterpret_cast<VisibleWindows*>(into);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // A user closes what is on screen: the visible top-level windows, not their helpers.
  if (owner == found->process && ::IsWindowVisible(window) && !::GetWindow(window, GW_OWNER))
    found->windows.push_back(window);
  // FALSE would stop the enumeration at this window.
  return TRUE;
}

// A folder watched for changes to one name in it.
struct WatchedFolder {
  OwnedHandle folder;
  OwnedHandle event;
  // The system writes here and into the buffer while a read is pending, so the struct must neither
  // move nor be freed until that read has completed.
  OVERLAPPED overlapped{};
  std::wstring name;
  // ReadDirectoryChangesW needs a DWORD-aligned buffer.
  alignas(DWORD) unsigned char buffer[16384];
  // True while a read is pending: Wait listens only to such folders, and the destructor cancels
  // only these.
  bool reading = false;
};

// Holds at most one running program at a time; a non-null process_ is what "running" means. Once
// TakeEnd has cleared it, Start may be called again on the same watch.
class Win32ProgramWatch final : public ProgramWatch {
public:
  explicit Win32ProgramWatch(const std::string& path);
  ~Win32ProgramWatch() override;

  void Start(const std::vector<std::string>& words) override;
  bool Running() const override { return process_.get() != nullptr; }
  host::ProgramEnd End(milliseconds grace) override;
  host::Wake Wait(std::optional<milliseconds> limit) override;
  host::ProgramEnd Ended() const override { return ended_; }
  int InterruptStatus() const override { return interruptStatus; }

private:
  void WatchName(const std::string& path);
  // Asks for the folder's next changes.
  void Read(WatchedFolder& watched);
  // True when the changes that arrived name the watched file.
  bool TakeChanges(WatchedFolder& watched);
  void TakeEnd();

  OwnedHandle process_;
  DWORD processId_ = 0;
  host::ProgramEnd ended_;
  // Held by pointer so that growing the vector does not move a buffer with a read pending on it.
  std::vector<std::unique_ptr<WatchedFolder>> watched_;
};

Win32ProgramWatch::Win32ProgramWatch(const std::string& path) {
  // Both events are made during static initialization, where a failure has nobody to report to, so
  // it is reported here.
  if (!interruptEvent || !finishedEvent) Fail(ERROR_NOT_ENOUGH_MEMORY);
  ::ResetEvent(interruptEvent);
  ::ResetEvent(finishedEvent);
  // A process started in a group of its own has Ctrl-C turned off; here it is wanted.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  if (path.empty()) return;
  // The destructor does not run for an object whose constructor throws, so the console handler has
  // to be taken off here.
  try {
    WatchName(path);
    const std::string target = SystemHost().FollowLinks(path);
    // With a link both names are watched: replacing the link shows in its own folder, while
    // writing the file shows in the folder it really lies in.
    if (target != path) WatchName(target);
  } catch (...) {
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    throw;
  }
}

// The order matters: the program is ended first and finishedEvent is set last, because a handler
// waiting on a console close lets the system end this process as soon as the event is set.
Win32ProgramWatch::~Win32ProgramWatch() {
  if (Running()) End(milliseconds(2000));
  for (auto& watched : watched_)
    if (watched->reading) {
      ::CancelIoEx(watched->folder.get(), &watched->overlapped);
      // Cancelling only requests an end; waiting for the result (the TRUE) makes sure the system
      // has finished with the buffer before the members are freed.
      DWORD bytes = 0;
      ::GetOverlappedResult(watched->folder.get(), &watched->overlapped, &bytes, TRUE);
    }
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  ::SetEvent(finishedEvent);
}

void Win32ProgramWatch::WatchName(const std::string& path) {
  std::wstring wide = Wide(path);
  const auto slash = wide.find_last_of(L"\\/");
  // The slash stays on the folder, so "C:\game.rom" watches "C:\", the drive's root, and not "C:",
  // the drive's current folder.
  std::wstring folder = slash == std::wstring::npos ? L"." : wide.substr(0, slash + 1);
  auto watched = std::make_unique<WatchedFolder>();
  watched->name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  if (folder.size() == 2 && folder[1] == L':') folder += L'.';  // "C:" alone is that drive's current folder
  // Shared for everything, so that nobody is kept from writing, renaming or removing its files.
  watched->folder = OwnedHandle(
      ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; a failure arrives here as
  // null through OwnedHandle.
  if (!watched->folder.get()) Fail(::GetLastError());
  watched->event = OwnedHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!watched->event.get()) Fail(::GetLastError());
  // Read comes before the folder joins the list, since it uses the empty list to tell that this is
  // the first folder.
  Read(*watched);
  watched_.push_back(std::move(watched));
}

void Win32ProgramWatch::Read(WatchedFolder& watched) {
  // Each request starts from a cleared OVERLAPPED; completion is signalled through the event,
  // which Wait includes in its handles.
  watched.overlapped = OVERLAPPED{};
  watched.overlapped.hEvent = watched.event.get();
  watched.reading = ::ReadDirectoryChangesW(watched.folder.get(), watched.buffer, sizeof watched.buffer, FALSE,
                                            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_CREATION,
                                            nullptr, &watched.overlapped, nullptr) != 0;
  // Only the first folder's first read is required to work. A later failure leaves `reading`
  // false, and Wait goes on without that folder.
  if (!watched.reading && watched_.empty()) Fail(::GetLastError());
}

// Called when the folder's event is signalled, so the result is fetched without waiting. Either
// the read is started again or the folder drops out of later waits.
bool Win32ProgramWatch::TakeChanges(WatchedFolder& watched) {
  DWORD bytes = 0;
  const bool done = ::GetOverlappedResult(watched.folder.get(), &watched.overlapped, &bytes, FALSE) != 0;
  watched.reading = false;
  ::ResetEvent(watched.event.get());
  // The folder went, or more changed than the buffer held: anything may have happened.
  if (!done || bytes == 0) {
    // Success with 0 bytes means the buffer overflowed, and watching goes on. After a failed read
    // the folder stays unread, so the change is reported once and not on every Wait.
    if (done) Read(watched);
    return true;
  }
  bool changed = false;
  for (DWORD at = 0;;) {
    const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watched.buffer + at);
    // The record gives its length in bytes and has no terminating null: 16 bytes are 8 characters.
    const int length = static_cast<int>(change->FileNameLength / sizeof(wchar_t));
    // Compared without regard to case, since the record may spell the name differently from the
    // path that was given.
    if (::CompareStringOrdinal(change->FileName, length, watched.name.c_str(), static_cast<int>(watched.name.size()),
                               TRUE) == CSTR_EQUAL)
      changed = true;
    // Offsets count from the current record, not from the buffer's start, and 0 marks the last
    // one.
    if (change->NextEntryOffset == 0) break;
    at += change->NextEntryOffset;
  }
  // Asked again only after the walk, because the new read reuses the same buffer. The system
  // collects changes for the open folder handle between reads.
  Read(watched);
  return changed;
}

void Win32ProgramWatch::Start(const std::vector<std::string>& words) {
  // A second program would replace the handle of the first, which would then run on unwatched.
  if (words.empty() || Running()) Fail(ERROR_INVALID_PARAMETER);
  // The program's own name goes first as Windows quotes it: it holds no quote.
  const std::wstring program = Wide(words.front());
  std::wstring line = program.find_first_of(L" \t") == std::wstring::npos ? program : L"\"" + program + L"\"";
  for (std::size_t i = 1; i < words.size(); ++i) line += L" " + Quoted(Wide(words[i]));

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Inheritable, as the program needs it for its input. This process's copy closes when Start
  // returns; the program keeps its own.
  OwnedHandle null(
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOEXW startup{};
  // The size of the extended structure, as EXTENDED_STARTUPINFO_PRESENT requires.
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null.get();
  startup.StartupInfo.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.StartupInfo.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // The three streams and nothing else of this process's: a handle of play's that lived on in the
  // emulator would keep whatever waits for its end waiting (a pipe's reader, say).
  std::vector<HANDLE> streams;
  // Each handle goes in once: when output and error share a handle, the list has two entries and
  // not three. Handles in the list must also be inheritable, hence SetHandleInformation.
  for (const HANDLE stream :
       {startup.StartupInfo.hStdInput, startup.StartupInfo.hStdOutput, startup.StartupInfo.hStdError})
    if (stream && stream != INVALID_HANDLE_VALUE &&
        std::find(streams.begin(), streams.end(), stream) == streams.end() &&
        ::SetHandleInformation(stream, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
      streams.push_back(stream);
  // The first call is expected to fail; it only reports how many bytes the list needs.
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributes(size);
  startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) Fail(::GetLastError());
  // With no usable stream the attribute is left out, and CreateProcessW is told to inherit
  // nothing.
  if (!streams.empty() &&
      !::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, streams.data(),
                                   streams.size() * sizeof(HANDLE), nullptr, nullptr)) {
    const DWORD error = ::GetLastError();
    ::DeleteProcThreadAttributeList(startup.lpAttributeList);
    Fail(error);
  }
  PROCESS_INFORMATION started{};
  // A group of its own: the console's Ctrl-C reaches this process alone, which then ends the
  // program as a user would.
  const bool created = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, !streams.empty(),
                                        CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                        &startup.StartupInfo, &started) != 0;
  // Saved before the list is deleted, as that call could overwrite the last error.
  const DWORD error = ::GetLastError();
  ::DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!created) Fail(error, program);
  ::CloseHandle(started.hThread);
  // The open handle also keeps the process id from being reused, so End's search by id cannot hit
  // another program's windows.
  process_ = OwnedHandle(started.hProcess);
  processId_ = started.dwProcessId;
}

// To be called only after a wait has shown that the process ended; before that the code would read
// as STILL_ACTIVE. Clearing process_ turns Running() false.
void Win32ProgramWatch::TakeEnd() {
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  // The unsigned code becomes a 32-bit long, so 0xC0000005 is kept as -1073741819.
  ended_ = host::ProgramEnd{false, static_cast<long>(code), {}};
  process_ = OwnedHandle();
}

// Posts WM_CLOSE to the program's windows until it ends or the grace runs out, then terminates it.
// With nothing running it returns the last recorded end; with a grace of 0 the windows are asked
// once and termination follows at once.
host::ProgramEnd Win32ProgramWatch::End(milliseconds grace) {
  if (!Running()) return ended_;
  const auto deadline = Clock::now() + grace;
  std::vector<HWND> asked;
  for (;;) {
    // A window that comes up meanwhile is asked too.
    VisibleWindows found{processId_, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
    // Remembering the windows keeps a program that shows a "save?" prompt from getting another
    // WM_CLOSE each round. Posting does not wait for the window, so a hung one cannot block this
    // loop.
    for (const HWND window : found.windows)
      if (std::find(asked.begin(), asked.end(), window) == asked.end()) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        asked.push_back(window);
      }
    // Rounded up, so that 0.4 ms left counts as 1 and does not end the grace early.
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Waits at most 100 ms a round so that new windows are noticed: a grace of 2000 ms gives about
    // 20 rounds.
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(std::min<long long>(left, 100))) == WAIT_OBJECT_0) {
      TakeEnd();
      return ended_;
    }
  }
  ::TerminateProcess(process_.get(), 1);
  ::WaitForSingleObject(process_.get(), INFINITE);
  // TerminateProcess only starts the ending, so the exit code is read after the wait above: 1,
  // unless the program finished by itself first.
  TakeEnd();
  return ended_;
}

// Returns at the first event that concerns the caller. Changes to other files in a watched folder
// only send it round the loop, against a deadline fixed once so that they cannot stretch the
// limit.
host::Wake Win32ProgramWatch::Wait(std::optional<milliseconds> limit) {
  const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
  for (;;) {
    // In the order of what a wait says first.
    std::vector<HANDLE> handles{interruptEvent};
    if (Running()) handles.push_back(process_.get());
    // With a program and two folders, index 0 is the interrupt, 1 the process, and 2 and 3 the
    // folders, so index 3 is folders[1]. Without a program the folders start at 1.
    const std::size_t firstFolder = handles.size();
    std::vector<WatchedFolder*> folders;
    for (auto& watched : watched_)
      if (watched->reading) {
        handles.push_back(watched->event.get());
        folders.push_back(watched.get());
      }
    DWORD timeout = INFINITE;
    if (limit) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
      // A deadline already passed gives 0, which still polls the handles once; the upper bound
      // keeps a long limit from reading as INFINITE.
      timeout = static_cast<DWORD>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
    }
    // When several handles are signalled the lowest index is returned, so an interrupt goes before
    // the program's end, and that before a file change.
    const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
    if (woken == WAIT_TIMEOUT) return host::Wake::TimedOut;
    if (woken == WAIT_FAILED) Fail(::GetLastError());
    const std::size_t index = woken - WAIT_OBJECT_0;
    // The event is reset so that one interrupt wakes one Wait; the status stays for
    // InterruptStatus.
    if (index == 0) {
      ::ResetEvent(interruptEvent);
      return host::Wake::Interrupted;
    }
    if (Running() && index == 1) {
      TakeEnd();
      return host::Wake::ProgramEnded;
    }
    if (index >= firstFolder && TakeChanges(*folders[index - firstFolder])) return host::Wake::FileChanged;
  }
}

class Win32ProcessHost final : public ProcessHost {
public:
  std::optional<std::string> Variable(const std::string& name) override {
    const std::wstring wide = Wide(name);
    // The size counts the terminating null: 0 for an unset variable, 1 for an empty one, 4 for
    // "abc". Unset and empty are both answered with nothing.
    const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size <= 1) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(wide.c_str(), value.data(), size));
    if (value.empty()) return std::nullopt;
    return Utf8(value);
  }

  // A name with a folder or drive in it is checked as it stands; a bare name is looked for in this
  // executable's own folder first, then along PATH in order.
  std::optional<std::string> FindProgram(const std::string& name) override {
    if (name.empty()) return std::nullopt;
    const std::wstring wide = Wide(name);
    const auto lastPart = wide.find_last_of(L"\\/:");
    const std::wstring base = lastPart == std::wstring::npos ? wide : wide.substr(lastPart + 1);
    // Only the last part counts: in "v1.2\emu" the dot belongs to the folder, so "emu.exe" is
    // tried as well.
    const bool extension = base.find(L'.') != std::wstring::npos;
    // The file, or with ".exe" when the name has no extension.
    const auto existing = [&](const std::wstring& path) -> std::optional<std::string> {
      for (const std::wstring& candidate : extension ? std::vector{path} : std::vector{path, path + L".exe"}) {
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Utf8(candidate);
      }
      return std::nullopt;
    };
    if (lastPart != std::wstring::npos) return existing(wide);
    std::vector<std::wstring> folders;
    std::wstring own(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
      // A truncated path returns the full buffer size, so an equal length means trying again with
      // twice the room: 260, then 520.
      if (length < own.size()) {
        own.resize(length);
        break;
      }
      own.resize(own.size() * 2);
    }
    if (const auto slash = own.find_last_of(L"\\/"); slash != std::wstring::npos)
      folders.push_back(own.substr(0, slash));
    if (const auto path = Variable("PATH")) {
      const std::wstring list = Wide(*path);
      std::size_t at = 0;
      // For "a;b" the pieces end at 1 and 3, and the next start, 4, passes the size and stops the
      // loop. Empty pieces are dropped.
      while (at <= list.size()) {
        const std::size_t end = std::min(list.find(L';', at), list.size());
        std::wstring folder = list.substr(at, end - at);
        // PATH entries may be wrapped in quotes, which are no part of the folder's name.
        std::erase(folder, L'"');
        if (!folder.empty()) folders.push_back(folder);
        at = end + 1;
      }
    }
    for (const std::wstring& folder : folders) {
      const bool separated = folder.ends_with(L'\\') || folder.ends_with(L'/');
      if (auto found = existing(folder + (separated ? L"" : L"\\") + wide)) return found;
    }
    return std::nullopt;
  }

  std::unique_ptr<ProgramWatch> Watch(const std::string& path) override {
    return std::make_unique<Win32ProgramWatch>(path);
  }
};

}  // namespace

// Made on the first call and shared by every caller; it holds no data of its own.
ProcessHost& SystemProcessHost() {
  static Win32ProcessHost host;
  return host;
}

}  // namespace zelvano
