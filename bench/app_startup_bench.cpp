// The real program's start-up to its first idle tick (it opens the loop of
// its command line there) and its shut-down from SIGTERM to exit, under the
// offscreen platform. Each iteration is one whole process; the figures are
// the medians of the repetitions.
#include <benchmark/benchmark.h>

#include "app/tests/ProgramRun.h"

namespace {

using namespace std::chrono_literals;

void BM_ProgramStartAndQuit(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("snipora-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path loop = folder / "loop.wav";
  NSProgramRun::WriteWaveFile(loop);
  double start = 0, quit = 0;
  for (auto _ : state) {
    NSProgramRun::CProgramRun run(SNIPORA_PROGRAM_PATH, folder, loop);
    if (!run.WaitForOpen(10000ms) || run.Terminate(10000ms) != 0) {
      state.SkipWithError("the program did not start and quit");
      break;
    }
    start = run.StartToOpenMs();
    quit = run.TerminateToExitMs();
    state.SetIterationTime((start + quit) / 1000.0);
  }
  state.counters["start_ms"] = start;
  state.counters["quit_ms"] = quit;
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ProgramStartAndQuit)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
