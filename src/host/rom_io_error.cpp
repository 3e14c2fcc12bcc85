/*
 * Builds file errors through named makers over a private constructor, so that only HostError
 * carries a host number.
 */
#include "host/rom_io_error.h"

#include <stdexcept>

#include "host/host_error_text.h"

namespace zelvano {

RomIoError::RomIoError(RomIoErrorKind kind, int hostError)
    : std::runtime_error(FileErrorText(kind, hostError)), kind_(kind), hostError_(hostError) {}

RomIoError RomIoError::Known(RomIoErrorKind kind) {
  if (kind == RomIoErrorKind::HostError) throw std::logic_error("a host error needs its number");
  return {kind, 0};
}

RomIoError RomIoError::Other(int hostError) { return {RomIoErrorKind::HostError, hostError}; }

RomIoError RomIoError::NotAFile(NodeKind node) {
  // Skips Known because node_ must be set too; the message stays that of AccessDenied.
  RomIoError error(RomIoErrorKind::AccessDenied, 0);
  error.node_ = node;
  return error;
}

void RomIoError::NameIfUnnamed(const std::string& path) {
  // With nested OnFile calls the innermost runs first, and its name stays.
  if (path_.empty()) path_ = path;
}

}  // namespace zelvano
