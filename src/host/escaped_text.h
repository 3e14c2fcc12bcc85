#pragma once

// How a text the user gave (a file's name, a value read from a file) appears in a message: every
// byte a terminal would act on, or that no one can see, is written out, so a message never
// carries escape sequences, broken characters or a hidden mark. The host's own failures name
// files too, so the rule lives here, below the core, which passes it on (core/message_text.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvano {

// Appends to `out` the character of `text` that starts at byte `at` as a message shows it, and
// returns how many bytes it took: a character as it is, or each of its bytes as \xNN when it is
// a control character (C0, DEL, C1), an invisible one (a format mark such as a byte-order mark or
// a direction override, a line or paragraph separator) or no part of UTF-8 text.
std::size_t AppendShownCharacter(std::string_view text, std::size_t at, std::string& out);

// `text` with every character as AppendShownCharacter shows it.
std::string EscapedText(std::string_view text);

// A file's name as every message shows it: escaped, never cut, so that a name holding ESC or a
// newline cannot colour the terminal or start a line of its own.
std::string ShownName(std::string_view name);

}  // namespace zelvano
