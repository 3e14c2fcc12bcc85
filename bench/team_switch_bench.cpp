// Team switch (read + 20 fields + 5 portraits) and save, on the demo ROM and on a 1 GiB sparse
// ROM, through the real window on the offscreen platform.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editor/main_form.h"

namespace {

namespace fs = std::filesystem;

// A ROM of `size` bytes holding the demo's records; sparse, so 1 GiB costs no disk.
std::string MakeRom(std::uintmax_t size) {
  const fs::path demo = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "demo.nes";
  const fs::path rom =
      fs::temp_directory_path() / ("zelvano-bench-" + std::to_string(::getpid()) + "-" + std::to_string(size) + ".nes");
  fs::copy_file(demo, rom, fs::copy_options::overwrite_existing);
  fs::resize_file(rom, std::max<std::uintmax_t>(size, fs::file_size(demo)));
  return rom.string();
}

void TeamSwitch(benchmark::State& state) {
  const std::string rom = MakeRom(static_cast<std::uintmax_t>(state.range(0)));
  zelvano::TMainForm form;
  form.AdoptRomFile(QString::fromStdString(rom));
  auto* list = form.findChild<QComboBox*>(QStringLiteral("TeamSelect"));
  int team = 0;
  for (auto _ : state) {
    team = (team + 1) % 5;
    list->blockSignals(true);  // select without the handler, then run it as the click would
    list->setCurrentIndex(team);
    list->blockSignals(false);
    form.TeamSelectSelect();
  }
  fs::remove(rom);
}

void Save(benchmark::State& state) {
  const std::string rom = MakeRom(static_cast<std::uintmax_t>(state.range(0)));
  zelvano::TMainForm form;
  form.AdoptRomFile(QString::fromStdString(rom));
  form.LoadCurrentTeam();
  for (auto _ : state) form.SaveCurrentButtonClick();
  fs::remove(rom);
}

constexpr std::int64_t kDemoSize = 0;
constexpr std::int64_t kOneGiB = std::int64_t{1} << 30;

BENCHMARK(TeamSwitch)
    ->Arg(kDemoSize)
    ->Arg(kOneGiB)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(Save)->Arg(kDemoSize)->Arg(kOneGiB)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
