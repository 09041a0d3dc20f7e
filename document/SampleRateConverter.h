// Converts one channel of a wave sample to another rate for Convert Sample
// Format: the input is low-pass filtered when the rate goes down, and each
// output frame is interpolated from six filtered input frames with the
// process-wide 256-phase table. It runs forward only, in blocks of 64 output
// frames, keeps the largest absolute value it produced (so that a first pass
// can measure the level) and multiplies its output by a gain (so that a
// second pass can scale it).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/WaveSample.h"

namespace NSSnipora::NSDocumentUndoableAK {

class CSampleRateConverter {
 public:
  static constexpr int32_t kBlockFrames = 64;
  static constexpr int32_t kFractionBits = 19;
  static constexpr uint32_t kMaximumStep = 0x2000000;  // 64 input frames per output frame
  static constexpr int32_t kPreFilterTaps = 16;
  // Frames outside the sample: small enough to be silent, large enough to
  // keep the filters away from denormal values.
  static constexpr float kOutsideValue = 1e-6f;

  // channel 1 or 2. Acquires the target rate's DSP tables until destruction.
  CSampleRateConverter(const CABCWaveSample& source, int32_t channel, int32_t targetRateHz);
  virtual ~CSampleRateConverter();
  CSampleRateConverter(const CSampleRateConverter&) = delete;
  CSampleRateConverter& operator=(const CSampleRateConverter&) = delete;

  // The next count output frames.
  void Read(float* buffer, int32_t count);

  float GetPeak() const { return fPeak; }
  void SetGain(float gain) { fGain = gain; }
  uint32_t GetStep() const { return fStep; }
  int32_t GetSpacing() const { return fSpacing; }
  int32_t GetTapCount() const { return static_cast<int32_t>(fTapCount); }

 private:
  void ProduceBlock();
  // count input frames from first on, outside frames as kOutsideValue.
  void ReadInput(int32_t first, int32_t count, float* destination) const;

  const CABCWaveSample& fSource;
  int32_t fChannel;
  int32_t fTargetRate;
  const float* fTable;
  int32_t fFirstFrame = 0;
  int32_t fEndFrame;
  float fBlock[kBlockFrames] = {};
  int32_t fAvailable = 0;
  float fTapCount = 1.0f;
  float fCoefficients[kPreFilterTaps] = {};
  std::unique_ptr<float[]> fFiltered;
  std::unique_ptr<float[]> fInput;
  int32_t fReadPosition = -3;
  uint32_t fPhase = 0;
  uint32_t fStep = 0;
  int32_t fSpacing = 256;
  float fPeak = 0.1f;
  float fGain = 1.0f;
};

}  // namespace NSSnipora::NSDocumentUndoableAK
