#pragma once

// How a text from the input appears inside a message: bounded, and harmless on a terminal.

#include <string>
#include <string_view>

namespace zelvano::cli {

// At most this many characters of a text are repeated in a message.
inline constexpr std::size_t kShownCharacters = 40;

// The text's first kShownCharacters characters, "..." after them when there were more, each shown
// by the one rule for every message (host/escaped_text.h: control and invisible characters, and
// bytes that are no part of UTF-8 text, as \xNN), so a message never carries escape sequences,
// broken characters, hidden marks or megabytes.
std::string ShownText(std::string_view text);

// ShownText in single quotes: "'Tokyo'".
std::string Quoted(std::string_view text);

}  // namespace zelvano::cli
