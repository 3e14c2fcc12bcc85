#include "cli/standard_stream.h"

#include <cerrno>

#include "cli/input_file.h"
#include "host/rom_io_error.h"

namespace zelvano::cli {

namespace {

// The C library reports errno values; only "no space" has a message of the core's own.
[[noreturn]] void FailOnStream(const std::string& name, int error) {
  if (error == 0) error = EIO;
  RomIoError failure = error == ENOSPC ? RomIoError::Known(RomIoError::kDiskFull) : RomIoError::Other(error);
  failure.NameIfUnnamed(name);
  throw failure;
}

}  // namespace

StandardStream::StandardStream(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}

void StandardStream::Write(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Fail(errno);
}

void StandardStream::Write(std::span<const std::uint8_t> bytes) {
  Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void StandardStream::Flush() {
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) Fail(errno);
}

void StandardStream::FlushQuietly() noexcept { std::fflush(stream_); }

void StandardStream::Fail(int error) const { FailOnStream(name_, error); }

std::string ReadStandardInput(std::size_t limit) {
  std::string text;
  char chunk[65536];
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
    text.append(chunk, got);
    if (text.size() > limit) RefuseOversizedInput(kStandardInputName);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(stdin)) FailOnStream(kStandardInputName, errno);
  return text;
}

}  // namespace zelvano::cli
