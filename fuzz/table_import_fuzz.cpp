// Any bytes, read as import reads a file of one format (ZELVANO_FUZZ_FORMAT: Text, Csv or Json),
// give edits of the five teams' values or are refused with DataError in a message that names the
// file on one short line of harmless UTF-8, and are read the same when they come as a stream; a
// table made of the bytes, written in that format, reads back as itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
// character: what a terminal shows as it is.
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
    if (code >= 0x80 && code <= 0x9F) return false;  // C1 controls, CSI among them
    at += length;
  }
  return true;
}

// What reading the input gives: its edits, or the refusal's message.
struct Outcome {
  std::vector<zelvano::ValueEdit> edit;
  std::string refusal;
};

Outcome Read(zelvano::cli::InputText& input) {
  try {
    return {zelvano::cli::ReadTableText(input, kFormat), {}};
  } catch (const zelvano::cli::DataError& error) {
    return {{}, error.what()};
  }
}

// Both give the same edits, or both refuse; a stream's refusal may name the first fault as it
// came where the whole input names one seen at once (a UTF-16 text cut in a character).
bool Same(const Outcome& a, const Outcome& b) {
  if (a.refusal.empty() != b.refusal.empty() || a.edit.size() != b.edit.size()) return false;
  for (std::size_t i = 0; i < a.edit.size(); ++i)
    if (a.edit[i].team != b.edit[i].team || a.edit[i].member != b.edit[i].member ||
        a.edit[i].characteristic != b.edit[i].characteristic || a.edit[i].value != b.edit[i].value)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(kName);
  zelvano::cli::InputText whole(std::string(reinterpret_cast<const char*>(data), size), name);
  const Outcome read = Read(whole);
  for (const zelvano::ValueEdit& value : read.edit)
    if (value.team < 0 || value.team >= zelvano::kTeamCount || value.member < 1 ||
        value.member > zelvano::kMembersPerTeam || value.characteristic < 0 ||
        value.characteristic >= zelvano::kCharacteristicCount)
      std::abort();
  if (!read.refusal.empty() &&
      (!read.refusal.starts_with(kName) || read.refusal.size() > kMessageLimit || !Harmless(read.refusal)))
    std::abort();

  // The same bytes as a stream gives them, a few at a time (from 1 to 7, by the input's size), are
  // read alike, a character or a line cut between pieces included.
  std::size_t at = 0;
  const std::size_t piece = size % 7 + 1;
  zelvano::cli::InputText stream(
      [&](std::span<std::uint8_t> into) {
        const std::size_t count = std::min({piece, into.size(), size - at});
        std::copy_n(data + at, count, into.begin());
        at += count;
        return count;
      },
      name);
  if (!Same(Read(stream), read)) std::abort();

  if (size == 0) return 0;
  zelvano::TeamTable table{};
  for (std::size_t i = 0; i < table.size() * table[0].size(); ++i)
    table[i / table[0].size()][i % table[0].size()] = data[i % size];
  zelvano::cli::InputText written(zelvano::cli::WrittenTable(table, kFormat), name);
  if (zelvano::Applied({}, zelvano::cli::ReadTableText(written, kFormat)) != table) std::abort();
  return 0;
}
