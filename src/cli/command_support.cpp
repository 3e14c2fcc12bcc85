/*
 * Wraps whole-file reads and writes so that a RomIoError leaves as a DataError naming the file.
 * ReadBytes and WriteBytes share FailOn for that, and WriteOutput adds the choice of standard
 * output.
 */
#include "command_support.h"

#include <cstdio>

#include "data_error.h"
#include "message_text.h"
#include "standard_stream.h"

namespace zelvano::cli {

[[noreturn]] void FailOn(const std::string& path, const RomIoError& error) {
  throw DataError(WithFinalPeriod(path + ": " + error.what()));
}

void RequireNewOutput(const std::string& path, bool overwrite, const std::vector<std::string>& inputs, Host& host) {
  // Comes first and ignores overwrite, so --overwrite cannot permit writing over an input.
  RefuseOutputSameAsInput(path, inputs, host);
  if (!overwrite && OutputReplacesFile(path, host)) throw DataError(path + " already exists; --overwrite replaces it");
}

ByteString ReadBytes(const std::string& path, Host& host) {
  try {
    return ReadWholeFile(path, host);
  } catch (const RomIoError& error) {
    // FailOn does not return, which is why this function may end here without a value.
    FailOn(path, error);
  }
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, bool replace, Host& host) {
  try {
    WriteWholeFile(path, bytes, replace, host);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite, StandardStream& out,
                 Host& host) {
  if (path == "-") {
    out.Write(bytes);
    return;
  }
  WriteBytes(path, bytes, overwrite, host);
}

}  // namespace zelvano::cli
