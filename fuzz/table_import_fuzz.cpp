// Any bytes, read as import reads a file of one format (ZELVANO_FUZZ_FORMAT: Text, Csv or Json),
// give edits of the five teams' values or are refused with DataError in a message that names the
// file on one short line of harmless UTF-8; and a table made of the bytes, written in that format,
// reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/data_error.h"
#include "cli/input_file.h"
#include "cli/table_format.h"

namespace {

using zelvano::cli::TableFormat;

constexpr TableFormat kFormat = TableFormat::ZELVANO_FUZZ_FORMAT;
constexpr std::string_view kName = "fuzz.in";

// Longer than any refusal needs: a JSON path 16 levels deep of names cut to 40 characters.
constexpr std::size_t kMessageLimit = 1024;

// True when `text` is well-formed UTF-8 (no overlong form, no surrogate) without a control
// byte: what a terminal shows as it is.
bool Harmless(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x20 || lead == 0x7F) return false;
    std::size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    if (at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string name(kName);
  try {
    const zelvano::TableEdit edit = zelvano::cli::ReadTableText(zelvano::cli::InputText(bytes, name), kFormat, name);
    for (const zelvano::ValueEdit& value : edit)
      if (value.team < 0 || value.team >= zelvano::kTeamCount || value.member < 1 ||
          value.member > zelvano::kMembersPerTeam || value.characteristic < 0 ||
          value.characteristic >= zelvano::kCharacteristicCount)
        std::abort();
  } catch (const zelvano::cli::DataError& error) {
    const std::string_view message = error.what();
    if (!message.starts_with(kName) || message.size() > kMessageLimit || !Harmless(message)) std::abort();
  }

  if (size == 0) return 0;
  zelvano::TeamTable table{};
  for (std::size_t i = 0; i < table.size() * table[0].size(); ++i)
    table[i / table[0].size()][i % table[0].size()] = data[i % size];
  const std::string written = zelvano::cli::WrittenTable(table, kFormat);
  if (zelvano::Applied({}, zelvano::cli::ReadTableText(written, kFormat, name)) != table) std::abort();
  return 0;
}
