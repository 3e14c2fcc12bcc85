#pragma once

// The files a command reads its values from, "-" for standard input, and the limits that hold
// for every input whatever its contents.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/host_file.h"

namespace zelvano::cli {

// A team table is a few KB in any format; past this an input is refused before it is read.
inline constexpr std::size_t kInputLimit = std::size_t{16} << 20;

// No line of a team table comes near this; a longer one is refused before it is gathered.
inline constexpr std::size_t kLineLimit = 4096;

// A team table nests five deep in JSON; deeper input is refused as it is met.
inline constexpr std::size_t kNestingLimit = 16;

// How messages name standard input.
inline constexpr const char* kStandardInputName = "standard input";

// The name messages use for the input `path`: itself, shown as every file name is, or "standard
// input" for "-".
std::string InputName(const std::string& path);

// An input's text, as UTF-8, as it arrives, so that a reader meets a fault as soon as its bytes
// have come rather than once the whole input has: a regular file is there at once, a stream
// (standard input, a pipe, a device) comes a piece at a time and is refused once past
// kInputLimit bytes. UTF-16 after its byte-order mark is converted as it comes, UTF-32 is refused
// by name, a UTF-8 byte-order mark is dropped, and anything else is kept as it is. Errors name
// the input as name() does.
class InputText {
public:
  // Reads what comes next into `into`: at most its size, 0 once the input has ended.
  using ReadPiece = std::function<std::size_t(std::span<std::uint8_t> into)>;

  // An input whose every byte is `bytes`.
  InputText(std::string bytes, std::string name);

  // An input whose bytes come from `read`, a piece at a time.
  InputText(ReadPiece read, std::string name);

  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  // How messages name the input.
  const std::string& name() const noexcept { return name_; }

  // The text that has come so far. It only grows; Has() may move it.
  const std::string& text() const noexcept { return text_; }

  // True when byte `at` of the text has come, reading on until it has or the input ends.
  bool Has(std::size_t at) {
    while (at >= text_.size())
      if (!More()) return false;
    return true;
  }

private:
  // Reads and converts the next piece; false once the input has ended and all of it is text.
  bool More();
  // Turns what has come into text as far as it goes; `ended` when no more will come.
  void Convert(bool ended);

  enum class Encoding { Unknown, Utf8, Utf16Little, Utf16Big };

  std::string name_;
  ReadPiece read_;
  bool ended_ = false;
  Encoding encoding_ = Encoding::Unknown;
  std::string raw_;           // bytes come and not yet converted
  std::size_t rawStart_ = 0;  // where raw_ starts in the input, for messages
  std::size_t received_ = 0;  // bytes come in all
  std::string text_;
};

// Opens the input `path` through `host`: "-" is standard input, a pipe or a device is read as it
// comes, any other file at once by its size (refused unread past kInputLimit bytes).
std::unique_ptr<InputText> OpenInput(const std::string& path, Host& host);

// Throws DataError "<name>: larger than 16 MiB, too large for a team table".
[[noreturn]] void RefuseOversizedInput(const std::string& name);

// Throws DataError "<name>:<line>: longer than 4096 bytes".
[[noreturn]] void RefuseLongLine(const std::string& name, int line);

}  // namespace zelvano::cli
