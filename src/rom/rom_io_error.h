#pragma once

#include <stdexcept>
#include <string>

namespace zelvano {

// The failure of one file step: a code and its fixed message.
class RomIoError : public std::runtime_error {
public:
  // Codes with a message of their own; any other code reads "I/O error <code>".
  static constexpr int kFileNotFound = 2;
  static constexpr int kInvalidFilename = 3;
  static constexpr int kTooManyOpenFiles = 4;
  static constexpr int kAccessDenied = 5;
  static constexpr int kReadBeyondEnd = 100;
  static constexpr int kDiskFull = 101;

  // One of the codes above, with its message.
  static RomIoError Known(int code);

  // A host error with no message of its own: "I/O error <hostError>".
  static RomIoError Other(int hostError);

  int code() const noexcept { return code_; }

private:
  RomIoError(int code, const std::string& message);
  int code_;
};

}  // namespace zelvano
