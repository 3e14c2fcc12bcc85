/*
 * Applies byte regions to an existing file and undoes the finished ones when a later one fails.
 * DifferingRegions cuts two images into regions, and WriteRegionsInPlace writes them in list
 * order. Both writing and putting back go through WriteAt, which opens the file anew for each
 * region.
 */
#include "in_place_write.h"

#include <cstdio>

#include "rom_file.h"

namespace zelvano {

namespace {

void WriteAt(const std::string& path, std::int64_t offset, const ByteString& bytes) {
  RomFileObject file;  // closes the handle on any failure
  file.Bind(path);
  file.OpenForWrite();
  file.Seek(offset);
  file.WriteExact(bytes);
  file.Close();
}

std::string Names(const std::vector<ByteRegion>& regions, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + regions[i].name;
  return list;
}

}  // namespace

void WriteRegionsInPlace(const std::string& path, const std::vector<ByteRegion>& regions) {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    try {
      WriteAt(path, regions[i].offset, regions[i].after);
    } catch (const RomIoError& error) {
      // Nothing was written before the first region, so its RomIoError goes out unwrapped.
      if (i == 0) throw;
      const std::string failure = std::string(error.what()) + " while writing " + regions[i].name;
      // A failed restore stops at that region, and both error texts go into one message so the
      // first cause is not lost.
      try {
        for (std::size_t done = 0; done < i; ++done) WriteAt(path, regions[done].offset, regions[done].before);
      } catch (const RomIoError& restore) {
        throw PartialWriteError(failure + "; putting back " + Names(regions, i) + " failed too (" + restore.what() +
                                "): the file is partly written");
      }
      throw PartialWriteError(failure + "; " + Names(regions, i) + " put back as before: the file is unchanged");
    }
  }
}

// 01 02 03 04 against 01 09 08 04 gives one region at offset 1, before 02 03, after 09 08.
// `before` is indexed up to `after`'s size, so it must not be shorter.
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
    regions.push_back({static_cast<std::int64_t>(i), ByteString(before.begin() + static_cast<long>(i), before.begin() + static_cast<long>(end)),
                       ByteString(after.begin() + static_cast<long>(i), after.begin() + static_cast<long>(end)), name});
    i = end;
  }
  return regions;
}

}  // namespace zelvano
