#pragma once

// How a hexadecimal value written with "$" is typed at the prompt the help's examples are for.
// The one place that chooses per platform: a POSIX shell expands an unquoted $40 and cmd.exe
// has no single quotes (it would pass them on), so each gets its own form.

#include <string>
#include <string_view>

namespace zelvano::cli {

// `value` ("$40") as typed at this platform's prompt: "'$40'" in a POSIX shell, "$40" in cmd.exe.
std::string TypedValue(std::string_view value);

// What the help says after "or $78": how to type it in this platform's shells.
std::string TypedValueAdvice(std::string_view value);

}  // namespace zelvano::cli
