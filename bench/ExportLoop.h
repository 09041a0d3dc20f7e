// The loop the export benchmarks render: 4 bars of a stereo tone that decays
// on every beat, 24-bit at 44.1 kHz, played with every effect on, so the
// offline renderer and the file export are measured on the same work.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/Exporter.h"

namespace NSExportLoop {

constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = kRate * 8;  // 4 bars of 4/4 at 120 bpm

inline std::unique_ptr<CABCWaveSample> CreateToneSample() {
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(kRate, kFrames, true, 24));
  for (int32_t i = 0; i < kFrames; ++i) {
    const int32_t inBeat = i % (kRate / 2);
    const float v = 0.6f * std::exp(-inBeat / 4000.0f) * std::sin(0.03f * static_cast<float>(i));
    sample->SetFloatFrame(i, v, 1);
    sample->SetFloatFrame(i, 0.8f * v, 2);
  }
  return sample;
}

// Pitch, gain, envelope shape, compressor and equalizer.
inline void SetEveryEffect(CSniporaSequencer& sequencer) {
  sequencer.SetPitch(300);
  sequencer.SetGain(1400);
  sequencer.SetEnvelopeAttack(100);
  sequencer.SetEnvelopeDecay(500);
  sequencer.SetEnvelopeStretch(80);
  sequencer.SetCompressorEnabled(true);
  sequencer.SetEqEnabled(true);
  sequencer.SetEqLowCut(60);
  sequencer.SetEqLowGain(6000);
  sequencer.SetEqHighGain(-4000);
  sequencer.SetEqHighCut(14000);
}

// Renders every sample of the exporter once; the seconds of audio rendered.
inline double RenderEverySample(CExporter& exporter) {
  double seconds = 0;
  for (int32_t i = 0; i < exporter.GetSampleCount(); ++i) {
    std::unique_ptr<CABCWaveSample> rendered(exporter.RenderSample(i));
    seconds += static_cast<double>(rendered->GetFrameCount()) / kRate;
    benchmark::DoNotOptimize(rendered.get());
  }
  return seconds;
}

}  // namespace NSExportLoop
