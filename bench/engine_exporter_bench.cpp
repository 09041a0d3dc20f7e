// Offline render of a 4-bar stereo loop with every effect on (pitch, gain,
// envelope, compressor, equalizer), as the exports do: the real-time factor
// is seconds of audio rendered per second of work.
#include "engine/Exporter.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ExportLoop.h"

namespace {

using NSExportLoop::kFrames;
using NSExportLoop::kRate;

struct TDocument {
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;

  TDocument() : sample(NSExportLoop::CreateToneSample()) {
    sample->CreatePreview();
    slices = std::make_unique<CSliceSequence>(sample.get());
    for (int32_t p = 0; p < kFrames; p += kRate / 4)  // sixteenth notes
      slices->AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices->SetGate(300);
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetWaveSampleAndSlices(sample.get(), slices.get());
    sequencer->SetBars(4);
    sequencer->SetTempo(100000);
    NSExportLoop::SetEveryEffect(*sequencer);
  }
};

void Run(benchmark::State& state, bool perSlice) {
  TDocument doc;
  CExporter exporter(*doc.sequencer, perSlice, true);
  double audioSeconds = 0;
  for (auto _ : state) audioSeconds += NSExportLoop::RenderEverySample(exporter);
  state.counters["realtime_factor"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  state.counters["samples"] = exporter.GetSampleCount();
}

void BM_OfflineRenderWholeLoop(benchmark::State& state) { Run(state, false); }
void BM_OfflineRenderPerSlice(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_OfflineRenderWholeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineRenderPerSlice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
