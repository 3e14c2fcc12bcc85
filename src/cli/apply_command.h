#pragma once

#include "command.h"
#include "patch_input.h"
#include "rom_options.h"
#include "whole_file.h"

namespace zelvano::cli {

// apply ROM PATCH (--output OUT | --in-place): puts an IPS or BPS patch onto a ROM.
class ApplyCommand : public Command {
public:
  explicit ApplyCommand(CLI::App& program);
  int Run(StandardStream& out) const override;

private:
  // `source` with the patch applied; every check of the patch is made here, before any write.
  ByteString Patched(const ByteString& patchBytes, const ByteString& source) const;

  RomOptions rom_;
  std::string patch_, output_;
  PatchLayoutOption layout_;
  bool inPlace_ = false;
  bool overwrite_ = false;
};

}  // namespace zelvano::cli
