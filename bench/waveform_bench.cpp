// The waveform editor's costs on a 600 s stereo 24-bit loop: building the
// float values and the 256-frame peak table at open (beside copying the
// 24-bit sample, the work every open does anyway), writing the detail view's
// waveform of a 1440 x 400 view at three zooms, and the navigator's strip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/SniporaDocument.h"
#include "engine/WaveSample.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "mainwindow/waveform/WaveformData.h"
#include "mainwindow/waveform/WaveformDrawing.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LumShellTesting.h"

namespace {

using namespace NSSnipora;

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kFrames = 600 * kRate;
// The detail view's waveform rectangle in a 1440 x 400 view (frame, header
// and insets taken off), and the navigator's strip under it.
const NSCorvane::TRect kWave(0, 0, 1418, 362);
const NSCorvane::TRect kStrip(0, 0, 1300, 26);

const C24BitWaveSample& Sample() {
  static const std::unique_ptr<C24BitWaveSample> sample = [] {
    auto s = std::make_unique<C24BitWaveSample>(kRate, kFrames, true);
    std::vector<float> block(65536);
    for (std::int32_t channel = 1; channel <= 2; ++channel)
      for (std::int32_t first = 0; first < kFrames; first += 65536) {
        const std::int32_t count = std::min<std::int32_t>(65536, kFrames - first);
        for (std::int32_t i = 0; i < count; ++i) {
          const double t = first + i;
          block[static_cast<std::size_t>(i)] = static_cast<float>(
              0.7 * std::exp(-std::fmod(t, 11025.0) / 3000.0) * std::sin(t * 0.0628 * channel));
        }
        s->SetFloatFrames(first, count, block.data(), channel);
      }
    return s;
  }();
  return *sample;
}

struct TData {
  TSampleValues values;
  TPeakTable peaks;
};
const TData& Data() {
  static const TData data = [] {
    TData d;
    BuildSampleValuesAndPeaks(Sample(), d.values, d.peaks);
    return d;
  }();
  return data;
}

// As the display group builds them at open: into fresh vectors.
void BM_BuildValuesAndPeaks(benchmark::State& state) {
  for (auto _ : state) {
    TSampleValues values;
    TPeakTable peaks;
    BuildSampleValuesAndPeaks(Sample(), values, peaks);
    benchmark::DoNotOptimize(peaks.data());
  }
}
BENCHMARK(BM_BuildValuesAndPeaks)->Unit(benchmark::kMillisecond);

// What an open does with the sample in any case: one copy of its frames.
void BM_CopySample(benchmark::State& state) {
  for (auto _ : state) {
    C24BitWaveSample copy(Sample());
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(BM_CopySample)->Unit(benchmark::kMillisecond);

// The share of an open that the editor's data takes: the 24-bit sample as
// the reader hands it over (a copy) and the document built on it (its
// transients analysed), against the float values and the peak table, timed
// in turns in the same process.
void BM_OpenShare(benchmark::State& state) {
  NSLumAudioPort2::NSSilentDriver::SetHardwareDriversEnabled(false);
  NSLumShellUtils::OpenLumShell();
  NSLumShell::CPressButtonResponder answer;
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &answer);
  using TClock = std::chrono::steady_clock;
  double open = 0, editor = 0;
  for (auto _ : state) {
    auto start = TClock::now();
    {
      std::unique_ptr<CABCWaveSample> sample = std::make_unique<C24BitWaveSample>(Sample());
      NSCorvane::COwnedMemoryMedia plain;
      CSniporaDocument document(sample, u"Loop.wav", plain);
      benchmark::DoNotOptimize(&document);
    }
    open += std::chrono::duration<double>(TClock::now() - start).count();
    start = TClock::now();
    {
      TSampleValues values;
      TPeakTable peaks;
      BuildSampleValuesAndPeaks(Sample(), values, peaks);
      benchmark::DoNotOptimize(peaks.data());
    }
    editor += std::chrono::duration<double>(TClock::now() - start).count();
  }
  state.counters["open_s"] = open / static_cast<double>(state.iterations());
  state.counters["editor_s"] = editor / static_cast<double>(state.iterations());
  state.counters["ratio"] = editor / open;
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), nullptr);
  DestroyWavePlayer();
  DestroyAudioEngine();
  NSLumShellUtils::CloseLumShell();
}
BENCHMARK(BM_OpenShare)->Iterations(2)->Unit(benchmark::kMillisecond);

// 0: the whole loop (from the peaks), 1: 200 frames per pixel (peaks, the
// smallest such zoom), 2: 100 frames per pixel (samples), 3: 1 frame per pixel.
void BM_DetailWaveform(benchmark::State& state) {
  static const double kFramesPerPixel[] = {kFrames / 1418.0, 256.0, 100.0, 1.0};
  const double p = kFramesPerPixel[state.range(0)];
  const double first = 10 * kRate, last = first + p * kWave.GetWidth();
  for (auto _ : state) {
    CLockableBitmap bitmap(static_cast<std::uint32_t>(kWave.GetWidth()),
                           static_cast<std::uint32_t>(kWave.GetHeight()));
    CLockableBitmap::CLockScope lock(bitmap);
    if (p >= kPeakBlockFrames)
      DrawWaveformFromPeaks(bitmap, kWave, static_cast<std::int64_t>(first) / kPeakBlockFrames,
                            kChannelsStereo, kStereoSplit, kLaneGapWide, p / kPeakBlockFrames, 1.0,
                            kCentreLineOn, kWaveformColorActive, kZeroLineColorActive, Data().peaks);
    else
      DrawWaveformFromSamples(bitmap, kWave, first, last, kChannelsStereo, kStereoSplit, 1.0, kLaneGapWide,
                              kCentreLineOn, kWaveformColorActive, kZeroLineColorActive, Data().values);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DetailWaveform)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_NavigatorStrip(benchmark::State& state) {
  const double perPixel = kFrames / kStrip.GetWidth();
  for (auto _ : state) {
    CLockableBitmap bitmap(static_cast<std::uint32_t>(kStrip.GetWidth()),
                           static_cast<std::uint32_t>(kStrip.GetHeight()));
    CLockableBitmap::CLockScope lock(bitmap);
    DrawWaveformFromPeaks(bitmap, kStrip, 0, kChannelsStereo, kStereoSplit, kLaneGapNarrow,
                          perPixel / kPeakBlockFrames, 1.0, kCentreLineOff, kWaveformColorActive,
                          NSCorvane::TRGBAColor{0, 0, 0, 255}, Data().peaks);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NavigatorStrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  NSSnipora::CExceptionStartUp startUp;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Data();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
