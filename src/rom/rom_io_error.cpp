/*
 * Builds file errors whose code and text always match, since the private constructor is reached
 * only through Known and Other.
 */
#include "rom_io_error.h"

#include "int_parser.h"

namespace zelvano {

RomIoError::RomIoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

RomIoError RomIoError::Known(int code) {
  switch (code) {
    case kFileNotFound: return {code, "File not found"};
    case kInvalidFilename: return {code, "Invalid filename"};
    case kTooManyOpenFiles: return {code, "Too many open files"};
    case kAccessDenied: return {code, "File access denied"};
    case kReadBeyondEnd: return {code, "Read beyond end of file"};
    case kDiskFull: return {code, "Disk full"};
    default: return Other(code);
  }
}

// Skips the table in Known: Other(5) reads "I/O error 5", while Known(5) reads "File access
// denied".
RomIoError RomIoError::Other(int hostError) { return {hostError, "I/O error " + IntToStr(hostError)}; }

}  // namespace zelvano
