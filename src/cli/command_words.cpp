/*
 * Cuts one command text into words by either of two sets of quoting rules, the choice between them
 * made at compile time. Both splitters scan once from left to right, gathering a word and storing
 * it at the next unquoted blank or at the end of the text. They share one refusal for characters a
 * shell would act on, which quoted characters do not reach.
 */
#include "cli/command_words.h"

namespace zelvano::cli {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A character the shell would act on rather than pass on.
[[noreturn]] void ShellsOwn(char c) {
  throw CommandWordsError("'" + std::string(1, c) +
                          "' is the shell's, and no shell runs the command: quote it to pass it on");
}

}  // namespace

std::vector<std::string> ShellWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty word from no word: a '' b gives three words, the middle one empty, while extra
  // blanks add none.
  bool inWord = false;
  for (std::size_t at = 0; at < command.size(); ++at) {
    const char c = command[at];
    if (Blank(c)) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const std::size_t close = command.find('\'', at + 1);
      if (close == std::string_view::npos) throw CommandWordsError("an unterminated quote (')");
      word += command.substr(at + 1, close - at - 1);
      // Stays on the closing quote, which the loop's own step then passes; what follows joins the
      // same word, so 'a'b is ab.
      at = close;
    } else if (c == '"') {
      for (++at;; ++at) {
        if (at >= command.size()) throw CommandWordsError("an unterminated quote (\")");
        const char inside = command[at];
        if (inside == '"') break;
        // A backslash that ends the text meets '\0' here and is kept as text; the next pass then
        // reports the missing quote.
        const char next = at + 1 < command.size() ? command[at + 1] : '\0';
        if (inside == '\\' && (next == '$' || next == '`' || next == '"' || next == '\\' || next == '\n')) {
          if (next != '\n') word += next;
          ++at;
        } else {
          word += inside;
        }
      }
    } else if (c == '\\') {
      if (at + 1 >= command.size()) throw CommandWordsError("a backslash with nothing after it");
      // A backslash before a line break joins the lines.
      if (command[++at] != '\n') word += command[at];
    } else if (c == '|' || c == '&' || c == ';' || c == '<' || c == '>' || c == '(' || c == ')' || c == '`') {
      ShellsOwn(c);
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> WindowsWords(std::string_view command) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    while (at < command.size() && (command[at] == ' ' || command[at] == '\t')) ++at;
    if (at >= command.size()) break;
    // A word begins at any non-blank, so a bare "" still yields an empty word.
    std::string word;
    bool quoted = false;
    while (at < command.size()) {
      const char c = command[at];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t backslashes = 0;
        while (at < command.size() && command[at] == '\\') {
          ++backslashes;
          ++at;
        }
        if (at < command.size() && command[at] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote. Two give one
          // backslash and leave the quote unread, so the next pass opens or closes quoting with
          // it.
          word.append(backslashes / 2, '\\');
          // An odd one out keeps the quote; an even count leaves it to act.
          if (backslashes % 2) {
            word += '"';
            ++at;
          }
        } else {
          word.append(backslashes, '\\');
        }
      } else if (c == '"') {
        // Quoting stays on after the doubled quote: "a""b c" is the one word a"b c.
        if (quoted && at + 1 < command.size() && command[at + 1] == '"') {
          word += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        if (!quoted && (c == '|' || c == '&' || c == '<' || c == '>')) ShellsOwn(c);
        word += c;
        ++at;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> CommandWords(std::string_view command) {
#ifdef _WIN32
  return WindowsWords(command);
#else
  return ShellWords(command);
#endif
}

}  // namespace zelvano::cli
