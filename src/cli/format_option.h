#pragma once

// --format, and the one rule for a command's format: the format --format names, else the one
// the file's name tells.

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zelvano::cli {

// Declares --format, one of `names` (a `noun`: "format"), into `name` on `command`.
void AddFormatOption(CLI::App& command, std::string& name, const std::vector<std::string>& names,
                     const std::string& noun, const std::string& description);

// Throws UsageError "cannot tell the <noun> of <shown> from its name (<extensions>); give
// --format <names joined by |>".
[[noreturn]] void RefuseUntoldFormat(const std::string& noun, const std::string& shown, const std::string& extensions,
                                     const std::vector<std::string>& names);

// The formats one kind of file comes in, and how a name or a file's name tells one.
template <typename Format>
struct FormatFamily {
  using Lookup = std::optional<Format> (*)(const std::string&);
  std::string noun;                // "format", "patch format"
  std::vector<std::string> names;  // what --format takes: "ips", "bps"
  std::string extensions;          // for the message: ".ips, .bps"
  Lookup named;                    // the format a --format name names
  Lookup ofPath;                   // the format a file's name tells
};

template <typename Format>
class FormatOption {
public:
  // Declares --format for `family` on `command`.
  FormatOption(CLI::App& command, FormatFamily<Format> family, const std::string& description)
      : family_(std::move(family)) {
    AddFormatOption(command, name_, family_.names, family_.noun, description);
  }
  FormatOption(const FormatOption&) = delete;
  FormatOption& operator=(const FormatOption&) = delete;

  // The format --format names, else the one `path`'s name tells, if either does.
  std::optional<Format> Of(const std::string& path) const {
    return name_.empty() ? family_.ofPath(path) : family_.named(name_);
  }

  // As Of, but a UsageError naming the file as `shown` when neither tells one.
  Format Required(const std::string& path, const std::string& shown) const {
    if (const std::optional<Format> format = Of(path)) return *format;
    RefuseUntoldFormat(family_.noun, shown, family_.extensions, family_.names);
  }

private:
  FormatFamily<Format> family_;
  std::string name_;
};

}  // namespace zelvano::cli
