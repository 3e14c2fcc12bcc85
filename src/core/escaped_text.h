#pragma once

// How a text from a file (a name inside an archive, a value from an import) appears in a
// message: harmless on a terminal, and bounded when asked.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace zelvano {

// `text` with each control byte, and each byte that is no part of UTF-8 text, written as \xNN,
// so a message never carries escape sequences or broken characters; cut after `maxCharacters`
// characters, with "..." after them, when it has more.
std::string EscapedText(std::string_view text, std::size_t maxCharacters = std::numeric_limits<std::size_t>::max());

}  // namespace zelvano
