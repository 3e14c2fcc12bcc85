/*
 * Reads whole files into memory and replaces files by way of a temporary one. WriteWholeFile
 * creates the temporary, writes, flushes and closes it, and only then renames it over the target.
 * A failure on the way removes the temporary and passes the error on.
 */
#include "whole_file.h"

#include <chrono>
#include <random>

#include "host_file.h"
#include "rom_file.h"

namespace zelvano {

namespace {

// A name beside `path` that no other writer picks: the clock and a fresh random number, so no
// count has to be kept between calls.
std::string TemporaryNameBeside(const std::string& path, int attempt) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".tmp-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(std::random_device{}()) + "-" +
         std::to_string(attempt);
}

}  // namespace

ByteString ReadWholeFile(const std::string& path) {
  RomFileObject file;
  file.Bind(path);
  file.OpenForRead();
  const std::int64_t size = file.Size();
  ByteString bytes(static_cast<std::size_t>(size));
  file.ReadExact(bytes);
  file.Close();
  return bytes;
}

bool PathExists(const std::string& path) { return host::Exists(path); }

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool replace) {
  std::string temporary;
  host::Handle handle = host::kNoHandle;
  for (int attempt = 0; handle == host::kNoHandle; ++attempt) {
    temporary = TemporaryNameBeside(path, attempt);
    try {
      handle = host::CreateNew(temporary);
    } catch (const RomIoError&) {
      // Another name is tried only when this one is taken, and the ninth failure is final.
      if (attempt >= 8 || !host::Exists(temporary)) throw;
    }
  }
  try {
    // A short write raises no error by itself, so the count is checked and reported as a full
    // disk.
    if (host::Write(handle, bytes) < bytes.size()) throw RomIoError::Known(RomIoError::kDiskFull);
    host::Flush(handle);
    const host::Handle closing = handle;
    // Cleared before closing, so that if Close throws, the handler below does not close the same
    // handle twice.
    handle = host::kNoHandle;
    host::Close(closing);
    host::Rename(temporary, path, replace);
  } catch (...) {
    if (handle != host::kNoHandle) host::CloseQuietly(handle);
    host::RemoveQuietly(temporary);
    throw;
  }
}

}  // namespace zelvano
