#include "cli/standard_stream.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

#include "cli/input_file.h"
#include "host/rom_io_error.h"

namespace zelvano::cli {

namespace {

// The C library reports errno values; only "no space" has a message of the core's own.
[[noreturn]] void FailOnStream(const std::string& name, int error) {
  // Stdio can report failure with errno still 0, which would read as no error.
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
  // The error flag is sticky, so this also catches an earlier failed write when nothing is left to
  // flush.
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) Fail(errno);
}

void StandardStream::FlushQuietly() noexcept { std::fflush(stream_); }

void StandardStream::Fail(int error) const { FailOnStream(name_, error); }

std::size_t ReadStandardInputPiece(std::span<std::uint8_t> into) {
  // The descriptor itself, not stdio, which would wait to fill its buffer: a pipe's first lines
  // are read as soon as they are written.
#ifdef _WIN32
  const int got = ::_read(0, into.data(), static_cast<unsigned>(std::min<std::size_t>(into.size(), 1u << 30)));
#else
  ssize_t got = -1;
  do {
    got = ::read(STDIN_FILENO, into.data(), into.size());
  } while (got < 0 && errno == EINTR);
#endif
  if (got < 0) FailOnStream(kStandardInputName, errno);
  return static_cast<std::size_t>(got);
}

}  // namespace zelvano::cli
