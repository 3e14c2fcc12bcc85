#include "host/escaped_text.h"

#include <cstdint>
#include <cstdio>

namespace zelvano {

namespace {

// The length of the well-formed UTF-8 character at `i` (1 for ASCII), and its code point; 0 when
// the byte there starts none (an overlong form, a surrogate, a cut sequence).
std::size_t CharacterAt(std::string_view text, std::size_t i, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || i + length > text.size()) return 0;
  code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

// Control characters, and the characters that take no place on screen but change what is shown
// around them or hide that something is there: Unicode's format marks and the separators.
bool IsHidden(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD || code == 0x61C || code == 0x180E ||
         (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB) ||
         (code >= 0xE0000 && code <= 0xE007F);
}

void AppendEscaped(unsigned char byte, std::string& out) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  out += escaped;
}

}  // namespace

std::size_t AppendShownCharacter(std::string_view text, std::size_t at, std::string& out) {
  char32_t code = 0;
  const std::size_t length = CharacterAt(text, at, code);
  if (length == 0) {
    AppendEscaped(static_cast<unsigned char>(text[at]), out);
    return 1;
  }
  if (IsHidden(code))
    for (std::size_t k = 0; k < length; ++k) AppendEscaped(static_cast<unsigned char>(text[at + k]), out);
  else
    out.append(text.substr(at, length));
  return length;
}

std::string EscapedText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) at += AppendShownCharacter(text, at, shown);
  return shown;
}

std::string ShownName(std::string_view name) { return EscapedText(name); }

}  // namespace zelvano
