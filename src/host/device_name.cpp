#include "host/device_name.h"

namespace zelvano {

namespace {

std::string_view LastPart(std::string_view path) {
  const auto separator = path.find_last_of("/\\:");
  // A trailing colon ("COM1:") belongs to the name, a drive's ("C:nul") does not.
  if (separator != std::string_view::npos && separator + 1 == path.size() && path.back() == ':') {
    const auto before = path.substr(0, separator).find_last_of("/\\:");
    return before == std::string_view::npos ? path : path.substr(before + 1);
  }
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The part Windows compares with its device names: up to the first dot or colon, without
// trailing spaces.
std::string_view Stem(std::string_view name) {
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::string Capitals(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

std::optional<std::string> WindowsDeviceOf(std::string_view path) {
  const std::string stem = Capitals(Stem(LastPart(path)));
  // CONIN$ and CONOUT$ are the console's input and its screen.
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (stem == device) return stem;
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9')
    return stem;
  // COM and LPT with a superscript digit (UTF-8), which Windows reads as 1 to 3.
  for (const char* superscript : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"})
    if (stem.size() == 5 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem.substr(3) == superscript)
      return stem;
  return std::nullopt;
}

bool NamesDeviceAlone(std::string_view path) {
  if (!WindowsDeviceOf(path)) return false;
  std::string_view name = LastPart(path);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.' || name.back() == ':')) name.remove_suffix(1);
  return name.find_first_of(". ") == std::string_view::npos;
}

std::optional<std::string> HostDeviceOf(std::string_view path) {
#ifdef _WIN32
  return WindowsDeviceOf(path);
#else
  (void)path;
  return std::nullopt;
#endif
}

}  // namespace zelvano
