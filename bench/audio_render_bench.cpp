// The device's render callback with eight sounding slice voices, equalizer
// and compressor on: its cost per 256-frame block as a share of the block's
// period at 44.1 kHz, and the number of allocations made inside it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/startup/ExceptionStartUp.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counting every allocation of the process; gcc takes the pairing of these
// replacements with malloc and free for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kBlockSeconds = 256.0 / 44100.0;

void BM_RenderCallback(benchmark::State& state) {
  NSSnipora::CExceptionStartUp startUp;
  NSSnipora::CAudioCardManager& manager = NSSnipora::GetAudioCardManager();
  NSSnipora::GetWavePlayer();

  // A slow loop of ten seconds with sixteen slices, previewed at the top
  // tempo: every slice sounds long after the next ones have started, so all
  // eight voices play.
  const int32_t frames = 441000;
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(44100, frames, true, 24));
  std::vector<float> wave(frames);
  for (int32_t i = 0; i < frames; ++i) wave[i] = 0.4f * std::sin(0.03f * i) * std::sin(0.0007f * i);
  sample->SetFloatFrames(0, frames, wave.data(), 1);
  sample->SetFloatFrames(0, frames, wave.data(), 2);
  sample->SetLoop(2, 0, frames);
  CSliceSequence slices(sample.get());
  for (int i = 0; i < 16; ++i) slices.AddSlice(CSlice(i * frames / 16, 1000, CSlice::kStateLocked));
  slices.Recalculate();
  CSniporaSequencer sequencer(sample.get());
  sequencer.SetOutputSampleRate(44100);
  sequencer.SetSliceSequence(&slices);
  sequencer.SetBars(1);
  sequencer.SetTempo(450000);
  sequencer.SetPreviewEnabled(true);
  sequencer.SetEnvelopeEnabled(true);
  sequencer.SetCompressorEnabled(true);
  sequencer.SetEqEnabled(true);
  sequencer.RebuildSliceEvents();
  sequencer.PlayLoop();
  NSSnipora::GetWavePlayer().PlaySequencer(&sequencer, nullptr);

  std::vector<float> left(256), right(256);
  float* outputs[2] = {left.data(), right.data()};
  NSLumAudioPortUtils::CClient& device = manager.GetClient();
  for (int i = 0; i < 200; ++i) device.Render(0, 256, nullptr, 0, 0, outputs, 2, 44100);  // voices up

  long blocks = 0;
  long allocations = 0;
  double seconds = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    device.Render(0, 256, nullptr, 0, 0, outputs, 2, 44100);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(left.data());
    ++blocks;
  }
  state.counters["share_of_block_period"] = seconds / blocks / kBlockSeconds;
  state.counters["allocations_in_callback"] = double(allocations);

  NSSnipora::FindWavePlayer()->Stop();
  NSSnipora::DestroyWavePlayer();
  NSSnipora::DestroyAudioEngine();
  NSLumAudioPortUtils::ReleaseAudioPortLibrary();
}
BENCHMARK(BM_RenderCallback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
