// Fills a manual page template with the program's own --help texts, so that the page's option
// lists, usage lines and examples are the program's and cannot drift from it.
// Usage: make_man_page TEMPLATE OUTPUT PROGRAM
//
// A placeholder @help:COMMAND:PART@ stands for a part of `PROGRAM [COMMAND] --help` (COMMAND may
// be empty):
//   usage          the text after "Usage: " on its usage line, inline
//   synopsis       the same, its "[OPTIONS]" spelt out from the "Options:" lines (less --help)
//   all            the whole help, kept as printed
//   block=HEADING  the indented lines under the line that starts with HEADING, kept as printed
//   names=HEADING  the first word of each of those lines, as "a, b and c"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "standard_descriptors.h"

namespace {

std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Help(const std::string& program, const std::string& command) {
  static std::map<std::string, std::string> seen;
  if (const auto found = seen.find(command); found != seen.end()) return found->second;
  std::string line = Quote(program);
  if (!command.empty()) line += " " + Quote(command);
  line += " --help";
  std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(line.c_str(), "r"), &::pclose);
  if (!pipe) throw std::runtime_error("cannot run " + line);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  if (::pclose(pipe.release()) != 0) throw std::runtime_error(line + " failed");
  return seen[command] = text;
}

// Roff text: a backslash and a minus are escaped, and a line may not start a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Lines kept as printed, in no-fill mode.
std::string Verbatim(const std::vector<std::string>& lines) {
  std::string out = ".nf\n";
  for (const std::string& line : lines) out += line.empty() ? ".sp\n" : Roff(line) + "\n";
  return out + ".fi";
}

std::vector<std::string> Block(const std::string& help, const std::string& heading) {
  std::vector<std::string> block;
  bool inside = false;
  for (const std::string& line : Lines(help)) {
    if (!inside) {
      inside = line.rfind(heading, 0) == 0;
      continue;
    }
    if (line.empty() || line[0] != ' ') break;
    block.push_back(line.substr(line.find_first_not_of(' ') >= 2 ? 2 : 0));
  }
  if (block.empty()) throw std::runtime_error("no lines under '" + heading + "'");
  return block;
}

std::string UsageLine(const std::string& help, const std::string& command) {
  for (const std::string& line : Lines(help))
    if (line.rfind("Usage: ", 0) == 0) return line.substr(7);
  throw std::runtime_error("no usage line in the help of '" + command + "'");
}

// "[--format text|csv|json] [--dry-run] --output TEXT" from lines such as
// "  --format TEXT:{text,csv,json}   text, csv or json" and "  --output TEXT REQUIRED  ...".
std::string SpeltOptions(const std::string& help) {
  std::string spelt;
  bool inside = false;
  for (const std::string& line : Lines(help)) {
    if (!inside) {
      inside = line == "Options:";
      continue;
    }
    if (line.empty() || line[0] != ' ') break;
    if (line.size() < 3 || line[2] == ' ') continue;  // a description carried on
    std::string option = line.substr(2, line.find("  ", 2) - 2);
    for (const char* note : {" Excludes:", " Needs:"}) option = option.substr(0, option.find(note));
    if (option.find("--help") != std::string::npos) continue;
    bool required = false;
    if (const std::size_t at = option.find(" REQUIRED"); at != std::string::npos) {
      required = true;
      option.erase(at);
    }
    if (const std::size_t open = option.find(":{"); open != std::string::npos) {
      std::string choices = option.substr(open + 2, option.find('}', open) - open - 2);
      for (char& c : choices)
        if (c == ',') c = '|';
      option = option.substr(0, option.rfind(' ', open)) + " " + choices;
    }
    spelt += (spelt.empty() ? "" : " ") + (required ? option : "[" + option + "]");
  }
  return spelt;
}

std::string Part(const std::string& program, const std::string& command, const std::string& part) {
  const std::string help = Help(program, command);
  if (part == "all") {
    std::vector<std::string> lines = Lines(help);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return Verbatim(lines);
  }
  if (part == "usage") return Roff(UsageLine(help, command));
  if (part == "synopsis") {
    std::string usage = UsageLine(help, command);
    if (const std::size_t at = usage.find("[OPTIONS]"); at != std::string::npos) {
      const std::string options = SpeltOptions(help);
      usage.replace(at, 9, options);
      if (options.empty()) usage.erase(at, 1);
    }
    return Roff(usage);
  }
  if (part.rfind("block=", 0) == 0) return Verbatim(Block(help, part.substr(6)));
  if (part.rfind("names=", 0) == 0) {
    const std::vector<std::string> block = Block(help, part.substr(6));
    std::string names;
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (i > 0) names += i + 1 == block.size() ? " and " : ", ";
      names += block[i].substr(0, block[i].find(' '));
    }
    return names;
  }
  throw std::runtime_error("unknown part '" + part + "'");
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    zelvano::OpenStandardDescriptors();
    if (argc != 4) throw std::runtime_error("usage: make_man_page TEMPLATE OUTPUT PROGRAM");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    const std::string open = "@help:";
    std::size_t at = 0;
    for (std::size_t found; (found = page.find(open, at)) != std::string::npos;) {
      const std::size_t end = page.find('@', found + open.size());
      const std::size_t colon = page.find(':', found + open.size());
      if (end == std::string::npos || colon == std::string::npos || colon > end)
        throw std::runtime_error("a placeholder is not closed");
      out += page.substr(at, found - at);
      out += Part(argv[3], page.substr(found + open.size(), colon - found - open.size()),
                  page.substr(colon + 1, end - colon - 1));
      at = end + 1;
    }
    out += page.substr(at);
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "make_man_page: " << failure.what() << "\n";
    return 1;
  }
}
