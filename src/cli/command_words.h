#pragma once

// A command given as one text (--emulator "mednafen -video.fs 0") split into its words as the
// system's shell splits a command line, quotes taken away and nothing expanded: no variable, no
// home folder, no pattern. What the shell would take for its own (a pipe, a redirection, a list)
// is refused, since no shell runs the command.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvano::cli {

// A command that cannot be split; what() says why ("an unterminated quote").
class CommandWordsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The POSIX shell's words: blanks part them; '...' keeps everything; "..." keeps everything but
// \ before $ ` " \ or a line break; \ outside quotes keeps the next character.
std::vector<std::string> ShellWords(std::string_view command);

// Windows' words, as its C runtime splits a command line: blanks part them; "..." keeps blanks;
// 2n backslashes before " are n backslashes and the quote acts, 2n+1 are n and a quote kept; ""
// inside quotes is a quote; other backslashes are themselves, so "C:\Emulators\fceux.exe" stays.
std::vector<std::string> WindowsWords(std::string_view command);

// This system's words: ShellWords, and WindowsWords on Windows. Throws CommandWordsError.
std::vector<std::string> CommandWords(std::string_view command);

}  // namespace zelvano::cli
