#include "core/escaped_text.h"

#include <cstdio>

namespace zelvano {

namespace {

// The length of the well-formed UTF-8 character at `i` (1 for ASCII); 0 when the byte there
// starts none.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

std::string Escaped(unsigned char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

}  // namespace

std::string EscapedText(std::string_view text, std::size_t maxCharacters) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (characters++ == maxCharacters) return shown + "...";
    const auto byte = static_cast<unsigned char>(text[i]);
    // A character is never split by the cut; a byte that is no part of UTF-8 text is escaped.
    const std::size_t length = CharacterLength(text, i);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      shown += Escaped(byte);
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

}  // namespace zelvano
