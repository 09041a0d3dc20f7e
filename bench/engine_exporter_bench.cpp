// Offline render of a 4-bar stereo loop with every effect on (pitch, gain,
// envelope, compressor, equalizer), as the exports do: the real-time factor
// is seconds of audio rendered per second of work.
#include "engine/Exporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = kRate * 8;  // 4 bars of 4/4 at 120 bpm

struct TDocument {
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;

  TDocument() : sample(CreateWaveSample(kRate, kFrames, true, 24)) {
    for (int32_t i = 0; i < kFrames; ++i) {
      const int32_t inBeat = i % (kRate / 2);
      const float v = 0.6f * std::exp(-inBeat / 4000.0f) * std::sin(0.03f * static_cast<float>(i));
      sample->SetFloatFrame(i, v, 1);
      sample->SetFloatFrame(i, 0.8f * v, 2);
    }
    sample->CreatePreview();
    slices = std::make_unique<CSliceSequence>(sample.get());
    for (int32_t p = 0; p < kFrames; p += kRate / 4)  // sixteenth notes
      slices->AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices->SetGate(300);
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetWaveSampleAndSlices(sample.get(), slices.get());
    sequencer->SetBars(4);
    sequencer->SetTempo(100000);
    sequencer->SetPitch(300);
    sequencer->SetGain(1400);
    sequencer->SetEnvelopeAttack(100);
    sequencer->SetEnvelopeDecay(500);
    sequencer->SetEnvelopeStretch(80);
    sequencer->SetCompressorEnabled(true);
    sequencer->SetEqEnabled(true);
    sequencer->SetEqLowCut(60);
    sequencer->SetEqLowGain(6000);
    sequencer->SetEqHighGain(-4000);
    sequencer->SetEqHighCut(14000);
  }
};

void Run(benchmark::State& state, bool perSlice) {
  TDocument doc;
  CExporter exporter(*doc.sequencer, perSlice, true);
  double audioSeconds = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < exporter.GetSampleCount(); ++i) {
      std::unique_ptr<CABCWaveSample> rendered(exporter.RenderSample(i));
      audioSeconds += static_cast<double>(rendered->GetFrameCount()) / kRate;
      benchmark::DoNotOptimize(rendered.get());
    }
  }
  state.counters["realtime_factor"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  state.counters["samples"] = exporter.GetSampleCount();
}

void BM_OfflineRenderWholeLoop(benchmark::State& state) { Run(state, false); }
void BM_OfflineRenderPerSlice(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_OfflineRenderWholeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineRenderPerSlice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
