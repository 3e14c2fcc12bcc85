// Writes a synthetic ROM image for trying the editor: an iNES-style header, a zero-filled body
// long enough for the team table, and plausible values in the five team records. It holds no
// game code or data of any kind.
// Usage: make_demo_rom OUTPUT_FILE

#include <cstdio>
#include <fstream>
#include <vector>

#include "host/standard_descriptors.h"
#include "core/team_table.h"

int main(int argc, char* argv[]) {
  try {
    zelvano::OpenStandardDescriptors();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_demo_rom: %s\n", error.what());
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_rom OUTPUT_FILE\n");
    return 2;
  }
  constexpr std::size_t kHeaderSize = 16;
  constexpr std::size_t kPrgBanks = 8;  // 8 x 16 KiB reaches past the team table
  std::vector<unsigned char> rom(kHeaderSize + kPrgBanks * 16384, 0);
  rom[0] = 'N';
  rom[1] = 'E';
  rom[2] = 'S';
  rom[3] = 0x1A;
  rom[4] = kPrgBanks;

  // HP, SPEED, POWER, DEFENSE: each team a little stronger than the one before, each member
  // with a different balance.
  constexpr int kBase[zelvano::kCharacteristicCount] = {80, 30, 40, 35};
  constexpr int kMemberLean[zelvano::kMembersPerTeam][zelvano::kCharacteristicCount] = {
      {10, 5, 8, 2}, {-5, 12, 0, 3}, {20, -8, 12, 10}, {0, 3, -6, 14}, {-10, 15, 4, -4}};
  for (int team = 0; team < zelvano::kTeamCount; ++team) {
    const auto offset = static_cast<std::size_t>(zelvano::TeamOffset(team));
    for (int member = 1; member <= zelvano::kMembersPerTeam; ++member)
      for (int c = 0; c < zelvano::kCharacteristicCount; ++c)
        rom[offset + zelvano::PositionOf(member, c) - 1] =
            static_cast<unsigned char>(kBase[c] + kMemberLean[member - 1][c] + team * 6);
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
  if (!out) {
    std::fprintf(stderr, "make_demo_rom: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
