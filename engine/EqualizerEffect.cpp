#include "engine/EqualizerEffect.h"

#include "engine/RenderLimits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDefaults[] = {15.0f, 100.0f, 1000.0f, 0.0f, 2500.0f, 1000.0f, 0.0f, 20000.0f};

}  // namespace

CEqualizerEffect::CEqualizerEffect(int32_t outputRateHz) {
  for (int i = 0; i < kParameterCount; ++i) {
    fTarget[i].store(kDefaults[i], std::memory_order_relaxed);
    fSmoothed[i] = kDefaults[i];
  }
  SetOutputSampleRate(outputRateHz);
}

// The original may be filtering on the audio thread while it is copied, so
// only its atomic settings are read. Its smoothed values and coefficients
// would not matter anyway: a copy starts inactive, and the block that first
// filters snaps to the targets and computes its coefficients afresh.
CEqualizerEffect::CEqualizerEffect(const CEqualizerEffect& other)
    : fEnabled(other.IsEnabled()),
      fPreviewActive(other.IsPreviewActive()),
      fOutputRate(other.GetOutputSampleRate()) {
  for (int i = 0; i < kParameterCount; ++i) {
    fTarget[i].store(other.fTarget[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    fSmoothed[i] = fTarget[i].load(std::memory_order_relaxed);
  }
}

void CEqualizerEffect::SetOutputSampleRate(int32_t rateHz) {
  fOutputRate.store(ClampOutputRate(rateHz), std::memory_order_relaxed);
}

void CEqualizerEffect::ClearFilter() {
  fLowBand = TBand();
  fHighBand = TBand();
  fK1 = fK2 = fK0 = 0.0f;
  fH1 = fH2 = fH0 = 0.0f;
  fLeftState = TChannelState();
  fRightState = TChannelState();
}

void CEqualizerEffect::SnapToTargets() {
  for (int i = 0; i < kParameterCount; ++i) fSmoothed[i] = fTarget[i].load(std::memory_order_relaxed);
}

void CEqualizerEffect::Reset() {
  ClearFilter();
  SnapToTargets();
}

void CEqualizerEffect::Process(float* left, float* right) {
  const bool active = IsEnabled() && IsPreviewActive();
  if (active != fLastActive) {
    // A switch never glides: the first filtered block uses the targets.
    fLastActive = active;
    ClearFilter();
    SnapToTargets();
  }
  UpdateCoefficients();
  if (active) {
    // Left first: with one buffer for both, the right pass filters the left
    // pass's output, as two calls in this order always have.
    FilterBlock(left, fLeftState);
    FilterBlock(right, fRightState);
  }
}

void CEqualizerEffect::ComputeBand(TBand& band, float frequency, float qValue, float gainValue, float rate,
                                   float maxFrequency) {
  const float f = frequency < 0.0f ? 0.0f : std::min(frequency, maxFrequency);
  const float w = 6.2831855f * f / rate;
  float q = qValue / 1000.0f;
  const float g = gainValue / 1000.0f;
  // Deep cuts narrow the band so the notch does not swallow its neighbours.
  if (g < -1.0f) q = q * (-2.0f / g);
  band.gainTerm = static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0) - 0.9999989867210388);
  const float a = (q - 0.5f * w) / (2.0f * q + w);
  band.c1 = 2.0f * a;
  band.c0 = 0.5f - a;
  band.c2 = 2.0f * static_cast<float>((0.5 + static_cast<double>(a)) * std::cos(static_cast<double>(w)));
}

void CEqualizerEffect::UpdateCoefficients() {
  for (int i = 0; i < kParameterCount; ++i)
    fSmoothed[i] = 0.05f * fTarget[i].load(std::memory_order_relaxed) + 0.95f * fSmoothed[i];

  const float fs = static_cast<float>(GetOutputSampleRate());
  const float fmax = fs * 0.4535147249698639f;
  auto limit = [fmax](float f) { return f < 0.0f ? 0.0f : std::min(f, fmax); };

  ComputeBand(fLowBand, fSmoothed[kLowFrequency], fSmoothed[kLowQ], fSmoothed[kLowGain], fs, fmax);
  ComputeBand(fHighBand, fSmoothed[kHighFrequency], fSmoothed[kHighQ], fSmoothed[kHighGain], fs, fmax);

  const float lowTheta = 3.1415927f * (limit(fSmoothed[kLowCut]) / fs);
  const float lowQuotient = -lowTheta / 0.707f;
  fK1 = static_cast<float>(std::exp(static_cast<double>(lowQuotient)) * 2.0 * std::cos(2.0 * lowTheta));
  fK2 = static_cast<float>(std::exp(-2.0 * lowTheta / 0.7070000171661377));
  fK0 = std::cos(lowTheta);

  const float v = limit(fSmoothed[kHighCut]) / fs;
  const float d = 0.6f - v;
  const float highTheta = 3.1415927f * v;
  const float highQuotient = -highTheta / d;
  fH1 = static_cast<float>(std::exp(static_cast<double>(highQuotient)) * 2.0 * std::cos(2.0 * highTheta));
  fH2 = static_cast<float>(std::exp(-2.0 * highTheta / static_cast<double>(d)));
  fH0 = static_cast<float>(1.0 - static_cast<double>(fH1) + static_cast<double>(fH2));
}

// One channel's block with its state; the state and the coefficients sit in
// locals for the length of the block.
void CEqualizerEffect::FilterBlock(float* samples, TChannelState& state) {
  const TBand low = fLowBand;
  const TBand high = fHighBand;
  const float k0 = fK0, k1 = fK1, k2 = fK2;
  const float h0 = fH0, h1 = fH1, h2 = fH2;
  TChannelState s = state;
  for (int k = 0; k < kBlockFrames; ++k) {
    const float x = samples[k];
    // The tiny offset keeps the recursions out of denormal numbers.
    const float b = x - s.x2 + 0.000001f;
    const float H = high.c0 * b + high.c2 * s.H1 - high.c1 * s.H2;
    const float L = low.c0 * b + low.c2 * s.L1 - low.c1 * s.L2;
    const float E = (x + low.gainTerm * L + high.gainTerm * H) * k0 + k1 * s.E1 - k2 * s.E2;
    const float y = (E - 2.0f * s.E1 + s.E2) * h0 + h1 * s.Y1 - h2 * s.Y2;
    samples[k] = y;
    s.x2 = s.x1;
    s.x1 = x;
    s.L2 = s.L1;
    s.L1 = L;
    s.H2 = s.H1;
    s.H1 = H;
    s.E2 = s.E1;
    s.E1 = E;
    s.Y2 = s.Y1;
    s.Y1 = y;
  }
  state = s;
}
