#pragma once

// --overwrite, declared once on a command however many files it creates: each output option
// joins it, and it lets whichever of them is given replace a file already there.

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zelvano::cli {

class OverwriteFlag {
public:
  // Declares nothing yet: the flag is declared when the first output joins, so it follows that
  // output in the help, and a command without outputs has none.
  explicit OverwriteFlag(CLI::App& command) : command_(command) {}
  OverwriteFlag(const OverwriteFlag&) = delete;
  OverwriteFlag& operator=(const OverwriteFlag&) = delete;

  // Makes `output` one of the options the flag acts on; `replaced` says what it replaces ("an
  // existing --output file"). The flag is refused unless one of its outputs is given.
  void Covers(CLI::Option* output, const std::string& replaced);

  // True when the command line gave --overwrite.
  bool given() const;

private:
  CLI::App& command_;
  CLI::Option* flag_ = nullptr;
  std::vector<CLI::Option*> outputs_;
};

}  // namespace zelvano::cli
