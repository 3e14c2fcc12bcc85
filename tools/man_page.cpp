/*
 * Turns plain text into roff for manual pages and sets it into a template at marks of the form
 * @part:NAME@. WritePage drives a run: it reads the template, calls makeParts for the named texts,
 * lets FilledTemplate join the two and writes the result. The formatting functions escape plain
 * text through Roff, while FilledTemplate inserts parts unchanged, so a part must already be roff
 * when it gets there. Errors are thrown as exceptions, which WritePage turns into a message and
 * exit status 1.
 */
#include "man_page.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "host/standard_descriptors.h"

namespace zelvano::man {

namespace {

// A command line's longest piece: the block sits 11 columns in (the section's 7 and its own 4),
// and a piece is followed by " \", so 64 keeps every line within 80 columns.
constexpr std::size_t kCommandPiece = 64;
constexpr const char* kContinuationIndent = "    ";

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two leading spaces mark a command; a line of spaces alone does not count.
bool IsCommandLine(const std::string& line) {
  return line.starts_with("  ") && line.find_first_not_of(' ') != line.npos;
}

// The line cut at spaces into pieces of at most kCommandPiece characters (a longer word stays
// whole).
std::vector<std::string> Pieces(const std::string& line) {
  std::vector<std::string> pieces;
  std::string rest = line;
  std::size_t room = kCommandPiece;
  while (rest.size() > room) {
    // The search includes index room itself, so a piece may fill the limit exactly: with spaces at
    // 50 and 64, a 70-character line splits into 64 and 5 characters.
    std::size_t cut = rest.rfind(' ', room);
    // A cut at 0 would give an empty piece, so an overlong word runs on to the next space after
    // it.
    if (cut == std::string::npos || cut == 0) cut = rest.find(' ', room);
    if (cut == std::string::npos) break;
    pieces.push_back(rest.substr(0, cut));
    const std::size_t next = rest.find_first_not_of(' ', cut);
    if (next == std::string::npos) return pieces;
    rest = rest.substr(next);
    // Later pieces are printed behind the indent, which leaves them 64 - 4 = 60 characters.
    room = kCommandPiece - std::string_view(kContinuationIndent).size();
  }
  pieces.push_back(rest);
  return pieces;
}

std::string WithPeriod(std::string text) {
  if (!text.empty() && text.back() != '.' && text.back() != '?' && text.back() != '!') text += '.';
  return text;
}

}  // namespace

std::string Roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // Tracked per line, not just for the first, because Paragraphs passes prose of several lines
    // in one call.
    lineStart = c == '\n';
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

std::string Bold(std::string_view name) { return "\\fB" + Roff(name) + "\\fR"; }

// The term goes in as it stands, so callers pass it already escaped and with its font set; only
// the description is escaped here.
std::string Entries(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& entry : entries) out += ".TP\n" + entry.term + "\n" + Roff(WithPeriod(entry.description)) + "\n";
  return out;
}

std::string CommandLines(const std::vector<std::string>& lines) {
  std::string out = ".RS 4\n.nf\n";
  for (const std::string& line : lines) {
    const std::vector<std::string> pieces = Pieces(line);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // The continuation backslash is added before Roff runs, so it is escaped too and shows on
      // the page as a backslash.
      std::string shown = (i > 0 ? kContinuationIndent : "") + pieces[i] + (i + 1 < pieces.size() ? " \\" : "");
      out += Roff(shown) + "\n";
    }
  }
  return out + ".fi\n.RE\n";
}

std::vector<std::string> IndentedLines(std::string_view text) {
  std::vector<std::string> indented;
  for (const std::string& line : Lines(text))
    if (IsCommandLine(line)) indented.push_back(line.substr(line.find_first_not_of(' ')));
  return indented;
}

std::string Paragraphs(std::string_view text) {
  std::string out;
  std::string prose;
  std::vector<std::string> commands;
  // Commands that follow prose stay in its paragraph; without prose they open their own. With
  // nothing gathered it writes nothing, so repeated blank lines add no empty paragraphs.
  const auto flush = [&] {
    if (!prose.empty()) out += ".PP\n" + Roff(prose);
    if (!commands.empty()) out += (prose.empty() ? ".PP\n" : "") + CommandLines(commands);
    prose.clear();
    commands.clear();
  };
  for (const std::string& line : Lines(text)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      flush();
    } else if (IsCommandLine(line)) {
      commands.push_back(line.substr(line.find_first_not_of(' ')));
    } else {
      // Prose after commands starts a new paragraph, since flush puts prose first and would
      // otherwise swap their order.
      if (!commands.empty()) flush();
      prose += line + "\n";
    }
  }
  flush();
  return out;
}

std::string FilledTemplate(std::string_view page, const Parts& parts) {
  constexpr std::string_view open = "@part:";
  std::string out;
  std::set<std::string> used;
  std::size_t at = 0;
  for (std::size_t found; (found = page.find(open, at)) != std::string_view::npos;) {
    const std::size_t end = page.find('@', found + open.size());
    if (end == std::string_view::npos) throw std::runtime_error("a placeholder is not closed");
    const std::string name(page.substr(found + open.size(), end - found - open.size()));
    const auto part = parts.find(name);
    if (part == parts.end()) throw std::runtime_error("the program has no part '" + name + "'");
    used.insert(name);
    out += page.substr(at, found - at);
    std::string text = part->second;
    // A part that ends its last line fills a line of its own in the template.
    if (text.ends_with('\n') && page.substr(end + 1).starts_with('\n')) text.pop_back();
    out += text;
    // The search resumes after the mark in the template, so marks inside an inserted text are not
    // expanded.
    at = end + 1;
  }
  out += page.substr(at);
  // A part left out of the template is an error, just as an unknown name is.
  for (const auto& [name, text] : parts)
    if (!used.contains(name)) throw std::runtime_error("the template does not place the part '" + name + "'");
  return out;
}

int WritePage(int argc, char** argv, const std::function<Parts()>& makeParts) {
  try {
    OpenStandardDescriptors();
    if (argc != 3) throw std::runtime_error("usage: " + std::string(argv[0]) + " TEMPLATE OUTPUT");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string filled = FilledTemplate(page, makeParts());
    // Opened only once the page is complete, so a failed fill leaves an existing output file
    // untouched.
    std::ofstream file(argv[2], std::ios::binary);
    file << filled;
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << argv[0] << ": " << failure.what() << "\n";
    return 1;
  }
}

}  // namespace zelvano::man
