// One --overwrite on a command that creates two files (no command does yet): declared once,
// acting on either output, and refused only when neither is given.
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/data_error.h"
#include "cli/output_option.h"
#include "support/named_row.h"
#include "support/temp_folder.h"

namespace zelvano::testing {
namespace {

// A command with an --output and an --undo-patch, as the program declares its commands.
struct TwoOutputs {
  CLI::App program{"", "zelvano-teams"};
  CLI::App& command = *program.add_subcommand("edit");
  cli::OverwriteFlag overwrite{command};
  cli::OutputOption output{command, overwrite, "--output", "The file to write", "an existing --output file"};
  cli::OutputOption undo{command,
                         overwrite,
                         "--undo-patch",
                         "The patch that takes it back",
                         "an existing --undo-patch file",
                         cli::OutputOption::Dash::Refused};

  // Parses `arguments` after the command's name; the parser's refusal, or "" when it takes them.
  std::string Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "edit");
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes a vector last argument first
    try {
      program.parse(arguments);
      return "";
    } catch (const CLI::ParseError& error) {
      return error.what();
    }
  }
};

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::string refusal;
};
using testing::PrintTo;

class OverwriteOfTwoOutputs : public ::testing::TestWithParam<Case> {};

TEST_P(OverwriteOfTwoOutputs, NeedsEitherOutput) {
  TwoOutputs parsed;
  EXPECT_EQ(parsed.Parse(GetParam().arguments), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, OverwriteOfTwoOutputs,
    ::testing::Values(Case{"WithOutput", {"--output", "a", "--overwrite"}, ""},
                      Case{"WithUndoPatch", {"--overwrite", "--undo-patch", "b"}, ""},
                      Case{"WithBoth", {"--output", "a", "--undo-patch", "b", "--overwrite"}, ""},
                      Case{"BothWithoutIt", {"--output", "a", "--undo-patch", "b"}, ""},
                      Case{"Alone", {"--overwrite"}, "--overwrite requires --output or --undo-patch"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverwriteFlag, IsDeclaredOnceAndSaysWhatItReplaces) {
  TwoOutputs parsed;
  const std::string help = parsed.command.help();
  const std::size_t first = help.find("--overwrite");
  ASSERT_NE(first, std::string::npos) << help;
  EXPECT_EQ(help.find("--overwrite", first + 1), std::string::npos) << help;
  EXPECT_NE(help.find("Replace an existing --output file or an existing --undo-patch file"), std::string::npos) << help;
}

// Given once, it lets each output replace its file; left out, each refuses to.
TEST(OverwriteFlag, ActsOnEachOutput) {
  TempFolder folder;
  WriteFile(folder / "a", {1});
  WriteFile(folder / "b", {2});
  for (const bool overwrite : {false, true}) {
    TwoOutputs parsed;
    std::vector<std::string> arguments = {"--output", folder / "a", "--undo-patch", folder / "b"};
    if (overwrite) arguments.push_back("--overwrite");
    ASSERT_EQ(parsed.Parse(arguments), "");
    for (const cli::OutputOption* output : {&parsed.output, &parsed.undo}) {
      if (overwrite) {
        EXPECT_NO_THROW(output->RequireWritable({}, SystemHost())) << output->path();
      } else {
        try {
          output->RequireWritable({}, SystemHost());
          ADD_FAILURE() << output->path() << " was not refused";
        } catch (const cli::DataError& error) {
          EXPECT_EQ(std::string(error.what()), output->path() + " already exists; --overwrite replaces it");
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelvano::testing
