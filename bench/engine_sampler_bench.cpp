// The sampler's worst block: eight sounding slice voices at the highest step
// (64 source frames per output frame), envelope and compressor on, rendered at
// 44.1 kHz. Reported as a share of the 64-frame deadline (1.451 ms).
#include "engine/SniporaSampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kOutputRate = 44100;
constexpr double kDeadlineSeconds = 64.0 / kOutputRate;

void BM_SamplerWorstBlock(benchmark::State& state) {
  // A 1 MHz sample with pitch +2400 cents drives the step to its limit.
  const int32_t frames = 2000000;
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(1000000, frames, true, 24));
  for (int32_t i = 0; i < frames; ++i) {
    const float v = 0.5f * std::sin(0.001f * static_cast<float>(i));
    sample->SetFloatFrame(i, v, 1);
    sample->SetFloatFrame(i, -v, 2);
  }
  CSniporaSampler sampler(sample.get(), kOutputRate);
  sampler.SetPitch(2400);
  sampler.SetEnvelopeEnabled(true);
  sampler.SetCompressorEnabled(true);
  TSliceEvent events[CSniporaSampler::kVoiceCount];
  for (int v = 0; v < CSniporaSampler::kVoiceCount; ++v) {
    events[v].fStart = v * 200000;
    events[v].fEnd = v * 200000 + 190000;
    TSliceEvent::ComputeTail(events[v], *sample);
  }
  float left[64], right[64];
  double worst = 0;
  double total = 0;
  for (auto _ : state) {
    // Every start releases the others, so restart all eight before each
    // measured block: seven release and one attacks, all eight render.
    for (const TSliceEvent& event : events) sampler.StartSliceVoice(event);
    const auto start = std::chrono::steady_clock::now();
    sampler.Render({left, right});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(left[63]);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    total += seconds;
  }
  state.counters["deadline_fraction"] = total / static_cast<double>(state.iterations()) / kDeadlineSeconds;
  state.counters["worst_fraction"] = worst / kDeadlineSeconds;
}
BENCHMARK(BM_SamplerWorstBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
