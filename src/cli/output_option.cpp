/*
 * Takes one output option from the command line to the written file. The constructor registers it
 * with the parser and the command's --overwrite, RequireWritable checks the target, and Write puts
 * the bytes out. Both later steps go by the parsed path and the same flag, so they belong after
 * parsing.
 */
#include "cli/output_option.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "core/message_text.h"
#include "cli/standard_stream.h"

namespace zelvano::cli {

OutputOption::OutputOption(CLI::App& command, OverwriteFlag& overwrite, const std::string& name,
                           const std::string& description, const std::string& replaced, Dash dash, Flush flush)
    : overwrite_(overwrite), dash_(dash), flush_(flush), option_(command.add_option(name, path_, description)) {
  overwrite.Covers(option_, replaced);
  if (dash == Dash::Refused)
    option_->check(CLI::Validator(
        [](std::string& path) {
          return path == "-" ? "'-' would be standard output, and this is a file; name it (./- for a file called -)"
                             : std::string();
        },
        "", "file"));
}

void OutputOption::RequireWritable(const std::vector<std::string>& inputs, Host& host) const {
  if (!given() || ToStandardOutput()) return;
  RefuseOutputSameAsInput(path_, inputs, host);
  // --overwrite lifts only this check: an output that is also an input is refused above, flag or
  // not.
  if (!overwrite_.given() && OutputReplacesFile(path_, host))
    throw DataError(ShownName(path_) + " already exists; --overwrite replaces it");
}

void OutputOption::Write(std::span<const std::uint8_t> bytes, StandardStream& out, Host& host) const {
  if (ToStandardOutput()) return out.Write(bytes);
  WriteWholeFile(path_, bytes, overwrite_.given(), host, flush_);
}

}  // namespace zelvano::cli
