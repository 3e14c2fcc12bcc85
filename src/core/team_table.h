#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvano {

inline constexpr int kTeamCount = 5;
inline constexpr int kMembersPerTeam = 5;
inline constexpr int kCharacteristicCount = 4;
inline constexpr int kTeamRecordSize = kMembersPerTeam * kCharacteristicCount;

// The range of every value: one byte.
inline constexpr int kMinValue = 0;
inline constexpr int kMaxValue = 255;

// The team list's names, index 0 to 4; paired with TeamOffsets by index alone. Every front end
// and the portraits' folders (portrait_path.h) take the names from here.
inline constexpr std::array<std::string_view, kTeamCount> kTeamNames = {"Nekketsu", "Hanazono", "Reihou", "Rengou",
                                                                        "Oklahoma"};

// The characteristic names in record order: c = 0 HP, 1 SPEED, 2 POWER, 3 DEFENSE.
inline constexpr std::array<std::string_view, kCharacteristicCount> kCharacteristicNames = {"HP", "SPEED", "POWER",
                                                                                            "DEFENSE"};

// Each team's record position in the ROM, as "$"-hexadecimal texts; never changed.
extern const std::array<std::string, kTeamCount> TeamOffsets;

// One team's 20 bytes; position k (1 to 20) is element k - 1.
using TeamRecordBytes = std::array<std::uint8_t, kTeamRecordSize>;

// Byte position of team `index`'s record, parsed from TeamOffsets at each call.
std::int64_t TeamOffset(int index);

// The one rule for how a name or a number is written in any input (a file, an argument): blanks,
// spaces and tabs, around it are not part of it, and a name's ASCII letters may be in any case.
// `text` without the blanks at either end.
std::string_view WithoutBlanks(std::string_view text);

// True when `text` writes `name` by that rule: " reihou" writes "Reihou".
bool WritesName(std::string_view text, std::string_view name);

// The form every text that writes the same name shares: without its blanks, in lower case.
std::string FoldedName(std::string_view text);

// The team `text` names by its name (the rule above), 0 to 4; nothing for another text.
std::optional<int> TeamOfName(std::string_view text);

// The characteristic `text` names ("hp", " Speed"), 0 to 3; nothing for another text.
std::optional<int> CharacteristicOfName(std::string_view text);

// Member (1 to 5) owning record position k (1 to 20).
constexpr int MemberOfPosition(int k) { return (k - 1) / kCharacteristicCount + 1; }

// Characteristic (0 HP, 1 SPEED, 2 POWER, 3 DEFENSE) of record position k.
constexpr int CharacteristicOfPosition(int k) { return (k - 1) % kCharacteristicCount; }

// Record position of member m's characteristic c.
constexpr int PositionOf(int member, int characteristic) {
  return (member - 1) * kCharacteristicCount + characteristic + 1;
}

}  // namespace zelvano
