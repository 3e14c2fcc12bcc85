#include "cli/shown_text.h"

#include <cstdio>

namespace zelvano::cli {

namespace {

// The length of the well-formed UTF-8 character at `i` (1 for ASCII); 0 when the byte there
// starts none. After some leads the second byte's range is narrower, so that no overlong form,
// surrogate or code point past U+10FFFF passes for a character.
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
  if (length == 1) return 1;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

std::string Escaped(unsigned char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (characters++ == kShownCharacters) return shown + "...";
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

std::string Quoted(std::string_view text) { return "'" + ShownText(text) + "'"; }

}  // namespace zelvano::cli
