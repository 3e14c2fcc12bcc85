#pragma once

// The names Windows keeps for its devices in every folder and under any extension: "nul",
// "C:\out\NUL.csv" and "com1.txt" all reach a device, never a file.

#include <optional>
#include <string>
#include <string_view>

namespace zelvano {

// The device the last part of `path` names as Windows reads it (CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM1 to COM9, LPT1 to LPT9, in any case, an extension, trailing spaces or dots and a
// colon ignored), in capitals; nothing for any other name. A rule of Windows' names, answered on
// every system.
std::optional<std::string> WindowsDeviceOf(std::string_view path);

// True when the last part of `path` is the device's name alone ("NUL", "con", "COM1:"), as a
// person names a device; false for one with an extension ("nul.csv"), which meant a file.
bool NamesDeviceAlone(std::string_view path);

// The device `path` names on this system: on Windows, where these names are kept in every
// folder, WindowsDeviceOf(path); elsewhere nothing, as there "nul.csv" is a file like any other.
std::optional<std::string> HostDeviceOf(std::string_view path);

}  // namespace zelvano
