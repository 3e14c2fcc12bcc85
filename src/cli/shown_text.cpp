#include "cli/shown_text.h"

#include "core/escaped_text.h"

namespace zelvano::cli {

std::string ShownText(std::string_view text) { return EscapedText(text, kShownCharacters); }

std::string Quoted(std::string_view text) { return "'" + ShownText(text) + "'"; }

}  // namespace zelvano::cli
