#include "cli/shown_text.h"

#include "host/escaped_text.h"

namespace zelvano::cli {

std::string ShownText(std::string_view text) {
  std::string shown;
  std::size_t characters = 0;
  // A character is never split by the cut; each is shown by the one rule for every message.
  for (std::size_t at = 0; at < text.size();) {
    if (characters++ == kShownCharacters) return shown + "...";
    at += AppendShownCharacter(text, at, shown);
  }
  return shown;
}

std::string Quoted(std::string_view text) { return "'" + ShownText(text) + "'"; }

}  // namespace zelvano::cli
