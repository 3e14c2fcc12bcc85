#pragma once

// The system hosts' calls that the standard library's file system makes alike on every system.
// Paths are UTF-8 here as everywhere in the core, also where the system's own names are UTF-16.

#include <string>
#include <vector>

namespace zelvano::host::standard {

// The names in `folder` (the working folder when empty), not "." or ".."; empty when it cannot
// be read.
std::vector<std::string> NamesIn(const std::string& folder);

// True when something has the name, a link that leads nowhere included.
bool Exists(const std::string& path);

}  // namespace zelvano::host::standard
