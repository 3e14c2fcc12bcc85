#include "input_file.h"

#include "data_error.h"
#include "rom_file.h"
#include "standard_stream.h"

namespace zelvano::cli {

std::string InputName(const std::string& path) { return path == "-" ? kStandardInputName : path; }

void RefuseOversizedInput(const std::string& name) {
  throw DataError(name + ": larger than " + std::to_string(kInputLimit >> 20) + " MiB, too large for a team table");
}

void RefuseLongLine(const std::string& name, int line) {
  throw DataError(name + ":" + std::to_string(line) + ": longer than " + std::to_string(kLineLimit) + " bytes");
}

std::string ReadInputFile(const std::string& path, Host& host) {
  if (path == "-") return ReadStandardInput(kInputLimit);
  RomFileObject file(host);
  file.Bind(path);
  file.OpenForRead();
  const std::int64_t size = file.Size();
  if (size > static_cast<std::int64_t>(kInputLimit)) RefuseOversizedInput(path);
  std::string text(static_cast<std::size_t>(size), '\0');
  file.ReadExact(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  file.Close();
  return text;
}

}  // namespace zelvano::cli
