#pragma once

// A file a command creates (an export, a patch, a patched ROM, an undo patch): its option, joined
// to the command's --overwrite, checked before anything is read, and written in one way.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/overwrite_flag.h"
#include "host/host_file.h"
#include "host/whole_file.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zelvano::cli {

class StandardStream;

class OutputOption {
public:
  // Where "-" names standard output, and where it is refused: an undo patch is a file beside the
  // ROM, and a file called "-" would only be one by surprise ("./-" names it).
  enum class Dash { StandardOutput, Refused };

  // Declares `name` (--output, --undo-patch) on `command` and joins it to the command's
  // `overwrite`, saying what that replaces ("an existing --output file"); the file is flushed
  // before it is renamed into place as `flush` says.
  OutputOption(CLI::App& command, OverwriteFlag& overwrite, const std::string& name, const std::string& description,
               const std::string& replaced, Dash dash = Dash::StandardOutput, Flush flush = Flush::WhenReplacing);
  OutputOption(const OutputOption&) = delete;
  OutputOption& operator=(const OutputOption&) = delete;

  // The option, for the rules between it and the command's others.
  CLI::Option* option() const { return option_; }

  // True when the command line gave the option.
  bool given() const { return !path_.empty(); }

  // The path as given; "-" for standard output where the option takes it.
  const std::string& path() const { return path_; }

  // True when the output is standard output.
  bool ToStandardOutput() const { return dash_ == Dash::StandardOutput && path_ == "-"; }

  // Refuses, before anything is read, an output that is one of `inputs` (by name, hard link or
  // symlink) or a regular file already there without --overwrite, asking `host`. Standard output
  // is checked for every command, whatever names it (RefuseStandardOutputSameAsInput).
  void RequireWritable(const std::vector<std::string>& inputs, Host& host) const;

  // Writes the whole output: to standard output, or as the core's whole-file write does on `host`.
  void Write(std::span<const std::uint8_t> bytes, StandardStream& out, Host& host) const;

private:
  std::string path_;
  const OverwriteFlag& overwrite_;
  Dash dash_;
  Flush flush_;
  CLI::Option* option_;
};

}  // namespace zelvano::cli
