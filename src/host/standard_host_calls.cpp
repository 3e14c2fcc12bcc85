/*
 * Lists folders and tests names through std::filesystem, converting UTF-8 to paths and back, with
 * file-system errors ending in a shorter list or false instead of an exception.
 */
#include "host/standard_host_calls.h"

#include <filesystem>
#include <system_error>

namespace zelvano::host::standard {

namespace {

// A path from UTF-8: a plain char string would be read in the Windows code page.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entry(PathOf(folder.empty() ? "." : folder), error);
  // A failed increment ends the loop; names gathered before it are kept.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
    names.push_back(TextOf(entry->path().filename()));
  return names;
}

bool Exists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow the link; on error its status counts as not existing.
  return std::filesystem::exists(std::filesystem::symlink_status(PathOf(path), error));
}

}  // namespace zelvano::host::standard
