// What zelvano-teams reads of a ROM (its first bytes, to tell what it is, and the five records), on a 110 KiB ROM and
// on a 1 GiB sparse one: the cost should not grow with the file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/editing_session.h"

namespace {

namespace fs = std::filesystem;

std::string MakeRom(std::uintmax_t size) {
  const fs::path rom = fs::temp_directory_path() /
                       ("zelvano-teams-bench-" + std::to_string(::getpid()) + "-" + std::to_string(size) + ".nes");
  {
    std::ofstream out(rom, std::ios::binary | std::ios::trunc);
    out.write("NES\x1a", 4);
  }
  fs::resize_file(rom, size);
  return rom.string();
}

void ReadAllFiveRecords(benchmark::State& state) {
  const std::string rom = MakeRom(static_cast<std::uintmax_t>(state.range(0)));
  for (auto _ : state) {
    const zelvano::EditingSession session(zelvano::TeamTableFile(rom), zelvano::Admission::InesSignature);
    benchmark::DoNotOptimize(session.TableAsOpened());
  }
  fs::remove(rom);
}
BENCHMARK(ReadAllFiveRecords)->Arg(110 * 1024)->Arg(1 << 30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
