#pragma once

// Writing a manual page in the man macros from a program's own tables: its texts escaped for
// roff, its options as tagged paragraphs, its examples as command lines that fit the page.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelvano::man {

// One argument or option as a page lists it.
struct Entry {
  std::string term;         // roff already, such as `.BI \-\-output " FILE"` or `.I ROM`
  std::string description;  // plain text
};

// The texts a template's placeholders stand for, by name.
using Parts = std::map<std::string, std::string>;

// `text` as roff text: backslashes and minus signs escaped, and no line taken for a request.
std::string Roff(std::string_view text);

// An option's name in bold, its minus signs escaped: `\fB\-\-output\fR`.
std::string Bold(std::string_view name);

// Each entry as a tagged paragraph: the term, then the description, ending in a period.
std::string Entries(const std::vector<Entry>& entries);

// Command lines as typed, in an indented block, each broken before the page's width with a
// trailing backslash, so that it still runs when copied whole.
std::string CommandLines(const std::vector<std::string>& lines);

// Help text as paragraphs: a blank line ends one, lines indented by two spaces are command lines
// (CommandLines), and the other lines are filled.
std::string Paragraphs(std::string_view text);

// The indented lines of help text, without their indent.
std::vector<std::string> IndentedLines(std::string_view text);

// `page` with each @part:NAME@ replaced by parts.at(NAME); throws std::runtime_error for a name
// that `parts` lacks and for a part left unused, so a template and its program cannot drift.
std::string FilledTemplate(std::string_view page, const Parts& parts);

// The main of a page's program, `make_page TEMPLATE OUTPUT`: reads TEMPLATE, fills it with the
// parts `makeParts` gives and writes OUTPUT. Returns the exit status; a failure is reported on
// standard error.
int WritePage(int argc, char** argv, const std::function<Parts()>& makeParts);

}  // namespace zelvano::man
