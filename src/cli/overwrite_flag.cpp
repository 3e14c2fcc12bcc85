#include "cli/overwrite_flag.h"

#include <CLI/CLI.hpp>

namespace zelvano::cli {

void OverwriteFlag::Covers(CLI::Option* output, const std::string& replaced) {
  outputs_.push_back(output);
  if (flag_ == nullptr) {
    flag_ = command_.add_flag("--overwrite")->description("Replace " + replaced)->needs(output);
    return;
  }
  flag_->description(flag_->get_description() + " or " + replaced);
  // The parser's "needs" asks for every option it names, and the flag needs any one output: from
  // the second output on, the command's parse callback (no command sets one) asks instead.
  if (outputs_.size() == 2) {
    flag_->remove_needs(outputs_.front());
    command_.callback([this] {
      if (!given()) return;
      std::string names;
      for (const CLI::Option* option : outputs_) {
        if (option->count() > 0) return;
        names += (names.empty() ? "" : " or ") + option->get_name();
      }
      throw CLI::RequiresError(flag_->get_name(), names);
    });
  }
}

bool OverwriteFlag::given() const { return flag_ != nullptr && flag_->count() > 0; }

}  // namespace zelvano::cli
