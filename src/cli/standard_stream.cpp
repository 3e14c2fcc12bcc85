#include "standard_stream.h"

#include <cerrno>

#include "command_support.h"
#include "input_file.h"
#include "rom_io_error.h"

namespace zelvano::cli {

namespace {

// The C library reports errno values; only "no space" has a message of the core's own.
RomIoError StreamError(int error) {
  return error == ENOSPC ? RomIoError::Known(RomIoError::kDiskFull) : RomIoError::Other(error);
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

void StandardStream::Fail(int error) const { FailOn(name_, StreamError(error == 0 ? EIO : error)); }

std::string ReadStandardInput(std::size_t limit) {
  std::string text;
  char chunk[65536];
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
    text.append(chunk, got);
    if (text.size() > limit) RefuseOversizedInput(kStandardInputName);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(stdin)) FailOn(kStandardInputName, StreamError(errno == 0 ? EIO : errno));
  return text;
}

}  // namespace zelvano::cli
