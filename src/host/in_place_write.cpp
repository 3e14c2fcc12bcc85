#include "host/in_place_write.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace zelvano {

namespace {

// Long enough for another run's write of a few records, short enough for a script to notice.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(25);

// The regions' names in order, each once, the first few of a long list: "Nekketsu, Reihou".
std::string Names(const std::vector<ByteRegion>& regions, const std::vector<std::size_t>& which) {
  constexpr std::size_t kShown = 5;
  std::vector<std::string> seen;
  for (const std::size_t i : which)
    if (std::find(seen.begin(), seen.end(), regions[i].name) == seen.end()) seen.push_back(regions[i].name);
  std::string list;
  for (std::size_t i = 0; i < seen.size() && i < kShown; ++i) list += (i ? ", " : "") + seen[i];
  if (seen.size() > kShown) list += " and " + std::to_string(seen.size() - kShown) + " more";
  return list;
}

std::vector<std::size_t> FirstOf(std::size_t count) {
  std::vector<std::size_t> first(count);
  for (std::size_t i = 0; i < count; ++i) first[i] = i;
  return first;
}

}  // namespace

InPlaceError::InPlaceError(std::string path, const std::string& what)
    : std::runtime_error(what), path_(std::move(path)) {}

InPlaceFile::InPlaceFile(std::string path, Host& host) : host_(host), path_(std::move(path)) {
  handle_ = OnFile(path_, [&] { return host_.Open(path_, host::Access::ReadWrite); });
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  try {
    while (!host_.TryLock(handle_)) {
      if (std::chrono::steady_clock::now() >= deadline)
        throw FileBusyError(path_, "another program is writing this file; gave up after " +
                                       std::to_string(std::chrono::seconds(kLockWait).count()) + " seconds");
      std::this_thread::sleep_for(kLockRetry);
    }
  } catch (...) {
    host_.CloseQuietly(handle_);
    throw;
  }
}

InPlaceFile::~InPlaceFile() {
  if (handle_ != host::kNoHandle) host_.CloseQuietly(handle_);
}

std::int64_t InPlaceFile::Size() const {
  return OnFile(path_, [&] { return host_.Size(handle_); });
}

void InPlaceFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> into) {
  OnFile(path_, [&] {
    host_.Seek(handle_, offset);
    if (host_.Read(handle_, into) < into.size()) throw RomIoError::Known(RomIoError::kReadBeyondEnd);
  });
}

void InPlaceFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  host_.Seek(handle_, offset);
  if (host_.Write(handle_, bytes) < bytes.size()) throw RomIoError::Known(RomIoError::kDiskFull);
}

void InPlaceFile::WriteRegions(const std::vector<ByteRegion>& regions) {
  OnFile(path_, [&] { WriteAndCheck(regions); });
}

void InPlaceFile::WriteAndCheck(const std::vector<ByteRegion>& regions) {
  // A program that takes no lock may have cut the file since it was read; a region past the new
  // end would be written into a hole, so nothing is written.
  const std::int64_t size = Size();
  std::vector<std::size_t> outside;
  for (std::size_t i = 0; i < regions.size(); ++i)
    if (regions[i].offset + static_cast<std::int64_t>(regions[i].after.size()) > size) outside.push_back(i);
  if (!outside.empty())
    throw InPlaceError(path_, "the file was cut to " + std::to_string(size) + " bytes after it was read, leaving " +
                                  Names(regions, outside) + " outside it; nothing was written");
  std::size_t written = 0;
  try {
    for (; written < regions.size(); ++written) WriteAt(regions[written].offset, regions[written].after);
  } catch (const RomIoError& error) {
    // The failing write may have landed in part, so it is put back too, but not named as done.
    PutBack(regions, written + 1, written, " while writing " + regions[written].name, error);
  }
  try {
    host_.Flush(handle_);
  } catch (const RomIoError& error) {
    PutBack(regions, written, written, " while flushing the file to disk", error);
  }
  bool readBack = false;
  try {
    readBack = ReadsBack(regions, &ByteRegion::after);
  } catch (const RomIoError& error) {
    // Every region was written, so a failed read cannot mean that nothing changed.
    PutBack(regions, written, written, " while reading the file back", error);
  }
  if (!readBack)
    // Someone who takes no lock wrote here meanwhile; putting back would undo their write too.
    throw InPlaceError(path_, "the bytes read back differ from what was written");
  if (const std::int64_t now = Size(); now != size)
    // Cut meanwhile, and grown again by the write into what was cut off.
    throw InPlaceError(path_, "the file's size changed from " + std::to_string(size) + " to " + std::to_string(now) +
                                  " bytes while it was written: another program changed it");
  const host::Handle closing = handle_;
  handle_ = host::kNoHandle;
  try {
    host_.Close(closing);
  } catch (const RomIoError& error) {
    // A host may report a failed write only now (NFS does): the handle is gone, so the bytes are
    // put back through a new one, under the lock again.
    std::optional<InPlaceFile> again;
    try {
      again.emplace(path_, host_);
    } catch (const std::exception& reopen) {
      throw PartialWriteError(path_, std::string(error.what()) + " while closing the file; opening it again to put " +
                                         Names(regions, FirstOf(regions.size())) + " back failed (" + reopen.what() +
                                         "): they may have changed");
    }
    again->PutBack(regions, regions.size(), regions.size(), " while closing the file", error);
  }
}

bool InPlaceFile::ReadsBack(const std::vector<ByteRegion>& regions, ByteString ByteRegion::*side) {
  if (regions.empty()) return true;
  // Many small regions (a patch's) are read back in one read of the span they lie in.
  std::int64_t first = regions.front().offset;
  std::int64_t end = first;
  for (const ByteRegion& region : regions) {
    first = std::min(first, region.offset);
    end = std::max(end, region.offset + static_cast<std::int64_t>((region.*side).size()));
  }
  ByteString span(static_cast<std::size_t>(end - first));
  ReadAt(first, span);
  for (const ByteRegion& region : regions) {
    const auto at = span.begin() + (region.offset - first);
    if (!std::equal((region.*side).begin(), (region.*side).end(), at)) return false;
  }
  return true;
}

void InPlaceFile::PutBack(const std::vector<ByteRegion>& regions, std::size_t written, std::size_t named,
                          const std::string& failure, const RomIoError& error) {
  const std::string what = error.what() + failure;
  std::vector<std::size_t> changed;
  try {
    for (std::size_t i = written; i-- > 0;) WriteAt(regions[i].offset, regions[i].before);
    host_.Flush(handle_);
    for (std::size_t i = 0; i < written; ++i)
      if (!ReadsBack({regions[i]}, &ByteRegion::before)) changed.push_back(i);
  } catch (const RomIoError& restore) {
    throw PartialWriteError(path_, what + "; putting back " + Names(regions, FirstOf(written)) + " failed too (" +
                                       restore.what() + "): they may have changed");
  }
  if (!changed.empty()) throw PartialWriteError(path_, what + "; " + Names(regions, changed) + " may have changed");
  // Read back as before: with nothing named as written, the failure is the plain one.
  if (named == 0) throw error;
  throw PartialWriteError(path_,
                          what + "; " + Names(regions, FirstOf(named)) + " put back as before: the file is unchanged");
}

void RewriteInPlace(const std::string& path, const std::function<ByteString(const ByteString&)>& edit, Host& host,
                    void (*checkSize)(std::uint64_t size)) {
  InPlaceFile file(path, host);
  const std::int64_t size = file.Size();
  if (checkSize) checkSize(static_cast<std::uint64_t>(size));
  ByteString current(static_cast<std::size_t>(size));
  file.ReadAt(0, current);
  const ByteString wanted = edit(current);
  file.WriteRegions(DifferingRegions(current, wanted));
}

std::vector<ByteRegion> DifferingRegions(const ByteString& before, const ByteString& after) {
  std::vector<ByteRegion> regions;
  std::size_t i = 0;
  while (i < after.size()) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < after.size() && before[end] != after[end]) ++end;
    char name[48];
    std::snprintf(name, sizeof name, "the bytes at 0x%zX", i);
    regions.push_back({static_cast<std::int64_t>(i),
                       ByteString(before.begin() + static_cast<long>(i), before.begin() + static_cast<long>(end)),
                       ByteString(after.begin() + static_cast<long>(i), after.begin() + static_cast<long>(end)), name});
    i = end;
  }
  return regions;
}

}  // namespace zelvano
