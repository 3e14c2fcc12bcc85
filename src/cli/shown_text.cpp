#include "shown_text.h"

#include <cstdio>

namespace zelvano::cli {

std::string ShownText(std::string_view text) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A UTF-8 continuation byte belongs to the character before it, so a cut never splits one.
    const bool starts = (byte & 0xC0) != 0x80;
    if (starts && characters++ == kShownCharacters) return shown + "...";
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

std::string Quoted(std::string_view text) { return "'" + ShownText(text) + "'"; }

}  // namespace zelvano::cli
