#include "command_support.h"

#include <cstdio>

#include "data_error.h"
#include "message_text.h"
#include "standard_stream.h"

namespace zelvano::cli {

[[noreturn]] void FailOn(const std::string& path, const RomIoError& error) {
  throw DataError(WithFinalPeriod(path + ": " + error.what()));
}

void RequireNewOutput(const std::string& path, bool overwrite, const std::vector<std::string>& inputs) {
  RefuseOutputSameAsInput(path, inputs);
  if (!overwrite && OutputReplacesFile(path)) throw DataError(path + " already exists; --overwrite replaces it");
}

ByteString ReadBytes(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, bool replace) {
  try {
    WriteWholeFile(path, bytes, replace);
  } catch (const RomIoError& error) {
    FailOn(path, error);
  }
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite, StandardStream& out) {
  if (path == "-") {
    out.Write(bytes);
    return;
  }
  WriteBytes(path, bytes, overwrite);
}

}  // namespace zelvano::cli
