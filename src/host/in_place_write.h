#pragma once

// Writes into an existing file in place, through one handle under the writers' lock, so that a
// second writer never works from an old read, and a failure part way leaves the file as it was
// whenever the host lets the written regions be put back.

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "host/whole_file.h"

namespace zelvano {

struct ByteRegion {
  std::int64_t offset;
  ByteString before;  // what the file holds there now
  ByteString after;   // what it is to hold
  std::string name;   // for messages: "Nekketsu", "the bytes at 0x10"
};

// An in-place write that did not simply fail before changing anything; what() says what happened
// to the file path() names.
class InPlaceError : public std::runtime_error {
public:
  InPlaceError(std::string path, const std::string& what);

  const std::string& path() const noexcept { return path_; }

private:
  std::string path_;
};

// A write that failed part way; what() says which step failed, why, and either that the file was
// put back as it was or which regions may have changed.
class PartialWriteError : public InPlaceError {
public:
  using InPlaceError::InPlaceError;
};

// Another writer held the file's lock for longer than a writer waits.
class FileBusyError : public InPlaceError {
public:
  using InPlaceError::InPlaceError;
};

// An existing regular file opened once for reading and writing, under the exclusive advisory
// lock that every in-place writer of this program takes; closing it releases the lock.
class InPlaceFile {
public:
  // Opens the file and takes the lock, waiting a few seconds for another writer to finish before
  // it throws FileBusyError; RomIoError when the file cannot be opened. Every failure names `path`.
  // Every file call goes through `host`, which must outlive it.
  explicit InPlaceFile(std::string path, Host& host = SystemHost());
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;
  ~InPlaceFile();

  // The file's size in bytes.
  std::int64_t Size() const;

  // Fills `into` from `offset`; a short read fails with "Read beyond end of file".
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> into);

  // Writes each region's `after`, flushes it to disk, reads it back (and the file's size) and
  // closes the file. A region that no longer lies inside the file is refused before anything is
  // written (InPlaceError). When a step fails, every region written gets its `before` back and is
  // read again: RomIoError when the first write failed and nothing changed, PartialWriteError
  // otherwise.
  void WriteRegions(const std::vector<ByteRegion>& regions);

private:
  void WriteAndCheck(const std::vector<ByteRegion>& regions);
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
  // True when the file holds each region's `side` (`before` or `after`).
  bool ReadsBack(const std::vector<ByteRegion>& regions, ByteString ByteRegion::*side);
  [[noreturn]] void PutBack(const std::vector<ByteRegion>& regions, std::size_t written, std::size_t named,
                            const std::string& failure, const RomIoError& error);

  Host& host_;
  std::string path_;
  host::Handle handle_ = host::kNoHandle;
};

// Rewrites the regular file at `path` in place under the lock: `edit` gets every byte the file
// holds now and returns what they are to be (the same size); only the bytes that differ are
// written. `checkSize`, when given, gets the file's size under the lock and throws to refuse it
// before any of it is read. Throws as WriteRegions does.
void RewriteInPlace(const std::string& path, const std::function<ByteString(const ByteString&)>& edit,
                    Host& host = SystemHost(), void (*checkSize)(std::uint64_t size) = nullptr);

// Regions covering every run of bytes at which `before` and `after` (of one size) differ.
std::vector<ByteRegion> DifferingRegions(const ByteString& before, const ByteString& after);

}  // namespace zelvano
