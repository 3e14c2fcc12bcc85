#pragma once

#include "cli/command.h"
#include "cli/output_option.h"
#include "cli/patch_input.h"
#include "host/whole_file.h"

namespace zelvano::cli {

// apply ROM PATCH (--output OUT | --in-place): puts an IPS or BPS patch onto a ROM.
class ApplyCommand : public Command {
public:
  explicit ApplyCommand(CLI::App& command);
  int Run(StandardStream& out, StandardStream& err, Host& host) const override;
  std::vector<std::string> Inputs() const override { return {rom_, patch_}; }

private:
  // `source` (read from `name`) with the patch applied, a placement other than as written said
  // on `err`; every check of the patch is made here, before any write.
  ByteString Patched(const ByteString& patchBytes, ByteString source, const std::string& name,
                     StandardStream& err) const;

  std::string rom_, patch_, member_;
  OutputOption output_;
  PatchLayoutOption layout_;
  ExpectOption expect_;
  bool inPlace_ = false;
};

}  // namespace zelvano::cli
