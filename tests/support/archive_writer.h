#pragma once

// Archives for tests, written by zlib's own writers (minizip's zip.c, deflate with a gzip
// header), never by the code under test, so a reader's fault cannot hide behind a writer's.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvano::testing {

struct ZipEntry {
  ZipEntry() = default;
  ZipEntry(std::string name, std::vector<std::uint8_t> bytes = {}, bool stored = false, bool zip64 = false,
           std::string password = {})
      : name(std::move(name)), bytes(std::move(bytes)), stored(stored), zip64(zip64), password(std::move(password)) {}

  std::string name;
  std::vector<std::uint8_t> bytes;
  bool stored = false;   // kept as it is rather than deflated
  bool zip64 = false;    // with ZIP64's extra fields, as writers of large files give them
  std::string password;  // encrypted with the archive's traditional cipher when not empty
};

// Writes a ZIP archive of `entries`, in order, at `path`.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Writes `bytes` as a gzip file at `path`, its header naming `storedName` when given.
void WriteGzip(const std::string& path, const std::vector<std::uint8_t>& bytes,
               const std::optional<std::string>& storedName = std::nullopt);

}  // namespace zelvano::testing
