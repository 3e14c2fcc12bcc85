#pragma once

// Standard output and standard error with every write checked: a full disk or a closed pipe
// under `export > FILE` is a failure the user hears about, never a silent exit 0.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace zelvano::cli {

class StandardStream {
public:
  // `name` is how messages call the stream: "standard output".
  StandardStream(std::FILE* stream, std::string name);
  StandardStream(const StandardStream&) = delete;
  StandardStream& operator=(const StandardStream&) = delete;

  // Writes all of `text`; throws RomIoError naming the stream when it takes less.
  void Write(std::string_view text);
  void Write(std::span<const std::uint8_t> bytes);

  // Hands everything buffered to the system; throws as Write does.
  void Flush();

  // Flushes on a path that is already failing; never throws.
  void FlushQuietly() noexcept;

private:
  [[noreturn]] void Fail(int error) const;

  std::FILE* stream_;
  std::string name_;
};

// What standard input gives next, waiting only until some of it has come: at most `into`'s size,
// 0 once it has ended. Throws RomIoError naming standard input when the read fails.
std::size_t ReadStandardInputPiece(std::span<std::uint8_t> into);

}  // namespace zelvano::cli
