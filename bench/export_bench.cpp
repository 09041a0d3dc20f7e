// Exporting a 4-bar stereo loop at 44.1 kHz, 24-bit, with every effect on,
// as 32 slice files and as one whole-loop file written to disk: seconds of
// audio exported per second of work, against the offline renderer alone on
// the same loop. Each iteration renders once and exports once, so both run
// under the same conditions; the ratio is export time over render time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/ExportLoop.h"
#include "bench/tools/NoProgressWindow.h"
#include "document/export/ExportFramework.h"
#include "document/soundfiles/FileKinds.h"
#include "engine/Exporter.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/startup/ExceptionStartUp.h"

namespace {

using NSExportLoop::kFrames;
using NSExportLoop::kRate;

struct TLoop {
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;

  TLoop() : sample(NSExportLoop::CreateToneSample()) {
    sample->SetLoop(2, 0, kFrames);
    slices = std::make_unique<CSliceSequence>(sample.get());
    for (int32_t p = 0; p < kFrames; p += kFrames / 32) slices->AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices->Recalculate();
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetWaveSampleAndSlices(sample.get(), slices.get());
    sequencer->SetBars(4);
    sequencer->SetTempo(120000);
    NSExportLoop::SetEveryEffect(*sequencer);
    sequencer->SetEnvelopeEnabled(true);
  }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Run(benchmark::State& state, bool perSlice) {
  NSSnipora::CExceptionStartUp startUp;
  NSLumShellUtils::OpenLumShell();
  NSCorvane::SetSimpleProgressWindowOpener(&NSBenchProgress::OpenNoWindow);
  char pattern[] = "/tmp/snipora-export-bench-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  TLoop loop;
  CExporter exporter(*loop.sequencer, perSlice, true);
  exporter.SetOutputSampleRate(kRate);
  double audio = 0, exportTime = 0, renderTime = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double seconds = NSExportLoop::RenderEverySample(exporter);
    const auto rendered = std::chrono::steady_clock::now();
    // Every iteration replaces the files of the one before without a
    // question: the folder is emptied first.
    std::system(("rm -f '" + folder + "'/*").c_str());
    const auto exportStart = std::chrono::steady_clock::now();
    NSSnipora::CFileExporter(exporter).Export(NSLumStoreSupport::TFileLocation(folder + "/Loop.wav"),
                                              NSSnipora::GetWAVEFileType(), kRate, 24, false);
    const auto end = std::chrono::steady_clock::now();
    renderTime += Seconds(rendered - start);
    exportTime += Seconds(end - exportStart);
    audio += seconds;
  }
  std::system(("rm -rf '" + folder + "'").c_str());
  NSCorvane::SetSimpleProgressWindowOpener(nullptr);
  NSLumShellUtils::CloseLumShell();
  state.counters["files"] = exporter.GetSampleCount();
  state.counters["export_x_realtime"] = audio / exportTime;
  state.counters["render_x_realtime"] = audio / renderTime;
  state.counters["export_over_render"] = exportTime / renderTime;
}

void BM_ExportSliceFiles(benchmark::State& state) { Run(state, true); }
void BM_ExportWholeLoopFile(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_ExportSliceFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportWholeLoopFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
