/*
 * Brings a command's input in as UTF-8 text, whatever it comes from. OpenInput reads a regular
 * file whole and wraps standard input, a pipe or a device in a function that yields pieces. In
 * both cases bytes gather in raw_, and More() has Convert() move them to text_ as far as they form
 * whole characters. What is left over waits in raw_ for the next piece, and becomes an error if
 * the input ends first.
 */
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
  // Checked before the string is allocated, so a huge file costs no memory. A file of exactly
  // kInputLimit bytes passes.
  if (size > static_cast<std::int64_t>(kInputLimit)) RefuseOversizedInput(InputName(path));
  std::string text(static_cast<std::size_t>(size), '\0');
  file.ReadExact(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  file.Close();
  return text;
}

// A pipe or a device open for reading as it comes; closed with the last reader of it.
class OpenStream {
public:
  OpenStream(Host& host, std::string path) : host_(host), path_(std::move(path)) {
    // Uses the member path_, as the parameter has been moved from. If opening throws, the
    // destructor does not run, so no handle is closed that was never opened.
    handle_ = OnFile(path_, [&] { return host_.OpenReadThrough(path_); });
  }
  // A copy would close the same handle a second time.
  OpenStream(const OpenStream&) = delete;
  OpenStream& operator=(const OpenStream&) = delete;
  ~OpenStream() { host_.CloseQuietly(handle_); }

  std::size_t ReadSome(std::span<std::uint8_t> into) {
    return OnFile(path_, [&] { return host_.ReadSome(handle_, into); });
  }

private:
  Host& host_;
  std::string path_;
  host::Handle handle_ = host::kNoHandle;
};

// Appends one code point as one to four bytes. U+20AC takes the three-byte branch: 0xE0 | 0x2,
// 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC. Surrogates must be joined before the call; Convert()
// does that.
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

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? kStandardInputName : ShownName(path); }

void RefuseOversizedInput(const std::string& name) {
  throw DataError(
      AboutFile(name, "larger than " + std::to_string(kInputLimit >> 20) + " MiB, too large for a team table").Text());
}

void RefuseLongLine(const std::string& name, int line) {
  throw DataError(name + ":" + std::to_string(line) + ": longer than " + std::to_string(kLineLimit) + " bytes");
}

// The bytes go to raw_, not text_, so that they pass through the same mark detection and
// conversion as a stream. With read_ empty, the first More() converts them all.
InputText::InputText(std::string bytes, std::string name) : name_(std::move(name)), raw_(std::move(bytes)) {
  received_ = raw_.size();
}

InputText::InputText(ReadPiece read, std::string name) : name_(std::move(name)), read_(std::move(read)) {}

bool InputText::More() {
  const std::size_t had = text_.size();
  // One piece may yield no text, such as a lone byte-order mark or half a UTF-16 unit, so reading
  // goes on until text_ grows or the input ends.
  while (text_.size() == had && !ended_) {
    if (read_) {
      std::uint8_t piece[65536];
      const std::size_t got = read_(piece);
      received_ += got;
      // A stream tells no size: it is bounded as it comes.
      if (received_ > kInputLimit) RefuseOversizedInput(name_);
      raw_.append(reinterpret_cast<const char*>(piece), got);
      ended_ = got == 0;
    } else {
      ended_ = true;
    }
    // Also runs after the final empty read: only with ended set are leftover bytes judged instead
    // of kept waiting.
    Convert(ended_);
  }
  return text_.size() > had;
}

void InputText::Convert(bool ended) {
  if (encoding_ == Encoding::Unknown) {
    // A byte-order mark tells the encoding; spreadsheets save "Unicode text" as UTF-16.
    if (raw_.size() < 4 && !ended) return;
    const std::string_view head = raw_;
    // The length is given because the marks hold NUL bytes, which would cut a plain literal short.
    // This test must precede the UTF-16 one, which would also match FF FE 00 00.
    if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || head.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
      throw DataError(AboutFile(name_, "UTF-32 text; save it as UTF-8 or UTF-16").Text());
    std::size_t mark = 0;
    if (head.starts_with("\xFF\xFE")) {
      encoding_ = Encoding::Utf16Little, mark = 2;
    } else if (head.starts_with("\xFE\xFF")) {
      encoding_ = Encoding::Utf16Big, mark = 2;
    } else {
      encoding_ = Encoding::Utf8;
      if (head.starts_with("\xEF\xBB\xBF")) mark = 3;
    }
    raw_.erase(0, mark);
    rawStart_ += mark;
  }
  if (encoding_ == Encoding::Utf8) {
    // Bytes are passed on without checking that they are valid UTF-8.
    text_ += raw_;
    rawStart_ += raw_.size();
    raw_.clear();
    return;
  }
  const bool big = encoding_ == Encoding::Utf16Big;
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(raw_[at]);
    const auto second = static_cast<unsigned char>(raw_[at + 1]);
    return static_cast<std::uint32_t>(big ? first << 8 | second : second << 8 | first);
  };
  std::size_t at = 0;
  while (at + 2 <= raw_.size()) {
    std::uint32_t code = unit(at);
    if (code >= 0xD800 && code <= 0xDFFF) {
      if (code < 0xDC00 && at + 4 > raw_.size() && !ended) break;  // its second half has not come yet
      // Fails for a second half that comes first, and for a first half followed by anything but a
      // second half or by the end of the input.
      const bool paired = code < 0xDC00 && at + 4 <= raw_.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF;
      if (!paired)
        throw DataError(AboutFile(name_, "not UTF-16 text at byte " + std::to_string(rawStart_ + at)).Text());
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of two below skips
      // the second half.
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    }
    AppendUtf8(text_, code);
    at += 2;
  }
  raw_.erase(0, at);
  // Keeps error offsets counted from the start of the input, the byte-order mark included.
  rawStart_ += at;
  // An unpaired first half has already thrown above, so what remains here is a single odd byte.
  if (ended && !raw_.empty())
    throw DataError(AboutFile(name_, "UTF-16 text that ends in the middle of a character").Text());
}

std::unique_ptr<InputText> OpenInput(const std::string& path, Host& host) {
  if (path == "-") return std::make_unique<InputText>(ReadStandardInputPiece, kStandardInputName);
  const std::string name = InputName(path);
  if (host.KindOf(path) != host::Kind::Other) return std::make_unique<InputText>(ReadRegularFile(path, host), name);
  // A pipe (a shell's <(...), /dev/stdin on a pipe, a FIFO) or a device is read as it comes, as
  // standard input is; what it holds is only bounded as it comes.
  auto stream = std::make_shared<OpenStream>(host, path);
  // std::function needs a callable it can copy, and OpenStream cannot be copied, so the lambda
  // shares ownership; the handle closes when the last copy goes.
  return std::make_unique<InputText>([stream](std::span<std::uint8_t> into) { return stream->ReadSome(into); }, name);
}

}  // namespace zelvano::cli
