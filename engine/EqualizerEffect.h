// The four-part equalizer of the preview output: low cut, low and high peak
// bands, high cut. Setters run on the main thread; Process runs on the audio
// thread and glides every parameter 5 % per block towards its target.
#pragma once

#include <atomic>
#include <cstdint>

class CEqualizerEffect {
 public:
  static constexpr int kBlockFrames = 64;

  explicit CEqualizerEffect(int32_t outputRateHz);
  CEqualizerEffect(const CEqualizerEffect& other);
  CEqualizerEffect& operator=(const CEqualizerEffect&) = delete;
  virtual ~CEqualizerEffect() = default;

  void SetEnabled(bool enabled) { fEnabled.store(enabled, std::memory_order_relaxed); }
  bool IsEnabled() const { return fEnabled.load(std::memory_order_relaxed); }
  void SetPreviewActive(bool active) { fPreviewActive.store(active, std::memory_order_relaxed); }
  bool IsPreviewActive() const { return fPreviewActive.load(std::memory_order_relaxed); }
  void SetOutputSampleRate(int32_t rateHz);
  int32_t GetOutputSampleRate() const { return fOutputRate.load(std::memory_order_relaxed); }

  void SetLowCut(int16_t hz) { SetTarget(kLowCut, hz); }
  void SetLowFrequency(int16_t hz) { SetTarget(kLowFrequency, hz); }
  void SetLowQ(int16_t thousandths) { SetTarget(kLowQ, thousandths); }
  void SetLowGain(int16_t milliDb) { SetTarget(kLowGain, milliDb); }
  void SetHighFrequency(int16_t hz) { SetTarget(kHighFrequency, hz); }
  void SetHighQ(int16_t thousandths) { SetTarget(kHighQ, thousandths); }
  void SetHighGain(int16_t milliDb) { SetTarget(kHighGain, milliDb); }
  void SetHighCut(int16_t hz) { SetTarget(kHighCut, hz); }
  int16_t GetLowCut() const { return GetTarget(kLowCut); }
  int16_t GetLowFrequency() const { return GetTarget(kLowFrequency); }
  int16_t GetLowQ() const { return GetTarget(kLowQ); }
  int16_t GetLowGain() const { return GetTarget(kLowGain); }
  int16_t GetHighFrequency() const { return GetTarget(kHighFrequency); }
  int16_t GetHighQ() const { return GetTarget(kHighQ); }
  int16_t GetHighGain() const { return GetTarget(kHighGain); }
  int16_t GetHighCut() const { return GetTarget(kHighCut); }

  // Clears coefficients and filter state; smoothed values jump to targets.
  void Reset();
  // Filters one stereo block of 64 frames in place when switched on and
  // preview is active; passes it unchanged otherwise.
  void Process(float* left, float* right);

 private:
  enum EParameter {
    kLowCut,
    kLowFrequency,
    kLowQ,
    kLowGain,
    kHighFrequency,
    kHighQ,
    kHighGain,
    kHighCut,
    kParameterCount
  };

  struct TBand {
    float c0 = 0, c1 = 0, c2 = 0, gainTerm = 0;
  };
  struct TChannelState {
    float x1 = 0, x2 = 0, L1 = 0, L2 = 0, H1 = 0, H2 = 0, E1 = 0, E2 = 0, Y1 = 0, Y2 = 0;
  };

  void SetTarget(EParameter which, int16_t value) {
    fTarget[which].store(static_cast<float>(value), std::memory_order_relaxed);
  }
  int16_t GetTarget(EParameter which) const {
    return static_cast<int16_t>(static_cast<int32_t>(fTarget[which].load(std::memory_order_relaxed)));
  }
  void ClearFilter();
  void SnapToTargets();
  void UpdateCoefficients();
  void ComputeBand(TBand& band, float frequency, float qValue, float gainValue, float rate,
                   float maxFrequency);
  void FilterBlock(float* samples, TChannelState& state);

  std::atomic<bool> fEnabled{false};
  std::atomic<bool> fPreviewActive{false};
  std::atomic<int32_t> fOutputRate{44100};
  std::atomic<float> fTarget[kParameterCount];
  float fSmoothed[kParameterCount];
  TBand fLowBand, fHighBand;
  float fK1 = 0, fK2 = 0, fK0 = 0;
  float fH1 = 0, fH2 = 0, fH0 = 0;
  TChannelState fLeftState, fRightState;
  bool fLastActive = false;
};
