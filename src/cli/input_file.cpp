#include "cli/input_file.h"

#include "cli/data_error.h"
#include "core/message_text.h"
#include "host/rom_file.h"
#include "cli/standard_stream.h"
#include "host/whole_file.h"

namespace zelvano::cli {

namespace {

std::string ReadRegularFile(const std::string& path, Host& host) {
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

// A pipe (a shell's <(...), /dev/stdin on a pipe, a FIFO) or a device is read to its end, as
// standard input is; what it holds is only bounded as it comes.
std::string ReadStream(const std::string& path, Host& host) {
  const ByteString bytes = ReadThrough(path, kInputLimit, host);
  if (bytes.size() > kInputLimit) RefuseOversizedInput(path);
  return std::string(bytes.begin(), bytes.end());
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 after its byte-order mark, as UTF-8; refused where it is not UTF-16.
std::string FromUtf16(std::string_view bytes, bool bigEndian, const std::string& name) {
  if (bytes.size() % 2 != 0)
    throw DataError(AboutFile(name, "UTF-16 text that ends in the middle of a character").Text());
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 2; at < bytes.size(); at += 2) {
    std::uint32_t code = unit(at);
    if (code >= 0xD800 && code <= 0xDFFF) {
      const bool paired = code < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF;
      if (!paired) throw DataError(AboutFile(name, "not UTF-16 text at byte " + std::to_string(at)).Text());
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    }
    AppendUtf8(text, code);
  }
  return text;
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? kStandardInputName : path; }

void RefuseOversizedInput(const std::string& name) {
  throw DataError(
      AboutFile(name, "larger than " + std::to_string(kInputLimit >> 20) + " MiB, too large for a team table").Text());
}

void RefuseLongLine(const std::string& name, int line) {
  throw DataError(name + ":" + std::to_string(line) + ": longer than " + std::to_string(kLineLimit) + " bytes");
}

std::string InputText(std::string bytes, const std::string& name) {
  // A byte-order mark tells the encoding; spreadsheets save "Unicode text" as UTF-16.
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    throw DataError(AboutFile(name, "UTF-32 text; save it as UTF-8 or UTF-16").Text());
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes, false, name);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes, true, name);
  return bytes;
}

std::string ReadInputFile(const std::string& path, Host& host) {
  if (path == "-") return InputText(ReadStandardInput(kInputLimit), kStandardInputName);
  const bool stream = host.KindOf(path) == host::Kind::Other;
  return InputText(stream ? ReadStream(path, host) : ReadRegularFile(path, host), path);
}

}  // namespace zelvano::cli
