#include "core/message_text.h"

#include <cstdio>

#include "core/team_table.h"

namespace zelvano {

FileMessage AboutFile(std::string_view name, std::string_view text) {
  return {std::string(name), ": " + std::string(text)};
}

std::string WithFinalPeriod(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) message += '.';
  return message;
}

std::string NotAnIntegerText(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

std::string NotAValueText(std::string_view value) {
  return std::string(value) + " is not in " + std::to_string(kMinValue) + " to " + std::to_string(kMaxValue);
}

std::string NotShownTeamText(std::string_view team) {
  return "Nothing saved: the values shown were not read from " + std::string(team) + " in this ROM";
}

FileMessage NoInesHeaderText(std::string_view name, std::string_view wayOut) {
  return {std::string(name), " has no iNES header, so it is not opened as an NES ROM. " + std::string(wayOut)};
}

FileMessage HasInesHeaderText(std::string_view name, std::string_view wayOut) {
  return {std::string(name), " has an iNES header, so it is not a dump without one. " + std::string(wayOut)};
}

FileMessage NotARomText(std::string_view name, std::string_view kind, std::string_view advice) {
  return {std::string(name), " is " + std::string(kind) + ", not a ROM: " + std::string(advice)};
}

std::string ShownFileName(std::string_view name) {
  // The controls as UTF-8: U+061C, then U+200E to U+206x by their last byte after E2 80 or E2 81.
  std::string shown;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto at = [&](std::size_t k) { return i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0; };
    unsigned code = 0;
    std::size_t length = 0;
    if (at(0) == 0xD8 && at(1) == 0x9C) code = 0x061C, length = 2;
    if (at(0) == 0xE2 && at(1) == 0x80 && (at(2) == 0x8E || at(2) == 0x8F || (at(2) >= 0xAA && at(2) <= 0xAE)))
      code = 0x2000 + (at(2) - 0x80), length = 3;
    if (at(0) == 0xE2 && at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9) code = 0x2040 + (at(2) - 0x80), length = 3;
    if (length == 0) {
      shown += name[i];
      continue;
    }
    char written[10];
    std::snprintf(written, sizeof written, "<U+%04X>", code);
    shown += written;
    i += length - 1;
  }
  return shown;
}

FileMessage LayoutInUseText(std::string_view name, bool headerless) {
  return {std::string(name), headerless
                                 ? " is read as a dump without its 16-byte header: every record lies 16 bytes earlier"
                                 : " is read with its 16-byte iNES header"};
}

std::string TooLargeForRomText(std::uint64_t limit) {
  return "The file is larger than " + std::to_string(limit >> 20) + " MiB, too large for an NES ROM";
}

std::string ValueNameText(int team, int member, int characteristic) {
  return std::string(kTeamNames.at(static_cast<std::size_t>(team))) + " member " + std::to_string(member) + " " +
         std::string(kCharacteristicNames.at(static_cast<std::size_t>(characteristic)));
}

std::string ChangedCountText(std::size_t count) {
  return count == 1 ? "1 value changed" : std::to_string(count) + " values changed";
}

std::string NoValuesChangedText() { return "No values changed"; }

std::string GroupedNumber(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string TooLargeForPatchText(std::uint64_t limit) {
  return "The file is larger than " + std::to_string(limit >> 20) + " MiB, too large for a patch of an NES ROM";
}

std::string PatchResultTooLargeText(std::uint64_t size, std::uint64_t limit) {
  return "The patch would make a file of " + GroupedNumber(size) + " bytes, larger than " +
         std::to_string(limit >> 20) + " MiB, too large for an NES ROM";
}

std::string PatchSourceTooLargeText(std::uint64_t size, std::uint64_t limit) {
  return "The patch is for a file of " + GroupedNumber(size) + " bytes, larger than " + std::to_string(limit >> 20) +
         " MiB, too large for an NES ROM";
}

}  // namespace zelvano
