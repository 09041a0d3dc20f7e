/*
 * Turns input frames into output frames at another rate by a symmetric low-pass followed by
 * six-point interpolation, both taken from one table. The constructor derives step, filter spacing
 * and coefficients from the ratio of the rates. Read hands out finished frames and calls
 * ProduceBlock when none are left; read position and phase carry over from block to block.
 */
#include "document/SampleRateConverter.h"

#include <algorithm>
#include <cmath>

#include "engine/DSPTables.h"

namespace NSSnipora::NSDocumentUndoableAK {

namespace {
constexpr int32_t kCentre = 768;
constexpr uint32_t kPhaseMask = (1u << CSampleRateConverter::kFractionBits) - 1;
// At most 4096 input frames per block (the step cap) plus the filter window.
constexpr int32_t kFilteredFrames = 4096 + 16;
// The filtered frames of a block reach 15 frames further on either side.
constexpr int32_t kInputFrames = kFilteredFrames + 32;
}  // namespace

CSampleRateConverter::CSampleRateConverter(const CABCWaveSample& source, int32_t channel,
                                           int32_t targetRateHz)
    : fSource(source), fChannel(channel), fTargetRate(targetRateHz), fEndFrame(source.GetFrameCount()) {
  GetDSPTablesCache().Acquire(static_cast<uint32_t>(fTargetRate));
  try {
    GetDSPTablesCache().Find(static_cast<uint32_t>(fTargetRate));
    fTable = CDSPTables::GetInterpolationTable();

    const double r = static_cast<double>(source.GetSampleRate()) / fTargetRate;
    // The step is the rate ratio with 19 fraction bits. From 88200 to 44100 Hz the ratio is 2, the
    // step 1048576 and the spacing 128.
    fStep = static_cast<uint32_t>(std::min(r * 524288.0, static_cast<double>(kMaximumStep)));
    fSpacing = static_cast<int32_t>(std::min(256.0 / r, 256.0));

    fCoefficients[0] = fTable[kCentre];
    double sum = std::fabs(fCoefficients[0]);
    for (int32_t k = 1; k < kPreFilterTaps; ++k) {
      // Table offsets above 767 would pass its last entry, 1535. A spacing of 128 stops at k = 5,
      // which makes six taps with the centre.
      if (k * fSpacing <= 767) {
        fCoefficients[k] = fTable[kCentre + k * fSpacing];
        fTapCount += 1.0f;
      } else {
        fCoefficients[k] = kOutsideValue;
      }
      // Side taps count twice, as ProduceBlock applies them on both sides of the centre.
      sum += 2.0 * std::fabs(fCoefficients[k]);
    }
    const double scale = 1.0 / sum;
    for (float& c : fCoefficients) c = static_cast<float>(c * scale);

    fFiltered.reset(new float[kFilteredFrames]);
    fInput.reset(new float[kInputFrames]);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the tables are given back here.
    GetDSPTablesCache().Release(static_cast<uint32_t>(fTargetRate));
    throw;
  }
}

CSampleRateConverter::~CSampleRateConverter() {
  try {
    GetDSPTablesCache().Release(static_cast<uint32_t>(fTargetRate));
  } catch (...) {
  }
}

void CSampleRateConverter::Read(float* buffer, int32_t count) {
  while (count > 0) {
    if (fAvailable == 0) {
      ProduceBlock();
      fAvailable = kBlockFrames;
    }
    const int32_t n = std::min(fAvailable, count);
    // Leftovers of a block come first: a Read of 100 takes 64 and 36 frames and leaves 28 for the
    // next call.
    std::copy_n(fBlock + (kBlockFrames - fAvailable), n, buffer);
    fAvailable -= n;
    count -= n;
    buffer += n;
  }
}

void CSampleRateConverter::ReadInput(int32_t first, int32_t count, float* destination) const {
  const int64_t last = static_cast<int64_t>(first) + count;
  // Clamping splits the request into a part before the sample, a part inside it and a part after
  // it, each possibly empty. The 64-bit sum cannot overflow.
  const int64_t begin = std::clamp<int64_t>(first, fFirstFrame, last);
  const int64_t end = std::clamp<int64_t>(fEndFrame, begin, last);
  std::fill(destination, destination + (begin - first), kOutsideValue);
  if (end > begin)
    fSource.GetFloatFrames(static_cast<int32_t>(begin), static_cast<int32_t>(end - begin),
                           destination + (begin - first), fChannel);
  std::fill(destination + (end - first), destination + count, kOutsideValue);
}

void CSampleRateConverter::ProduceBlock() {
  // 64 steps of up to 2^25 and a phase below 2^19 pass the signed 32-bit
  // range at the step cap.
  const uint64_t phase0 = fPhase;
  const uint64_t total = phase0 + static_cast<uint64_t>(kBlockFrames) * fStep;
  const auto consumed = static_cast<int32_t>(total >> kFractionBits);
  fPhase = static_cast<uint32_t>(total & kPhaseMask);
  const int32_t p0 = fReadPosition;
  fReadPosition += consumed;

  // The filtered frame j (input frame p0 + j) looks 15 frames either side:
  // input frames p0 - 16 ... p0 + consumed + 31, at input[16 + j + k].
  const int32_t filtered = consumed + 16;
  float* input = fInput.get();
  ReadInput(p0 - 16, filtered + 32, input);
  const auto taps = static_cast<int32_t>(fTapCount);
  float* buf = fFiltered.get();
  for (int32_t j = 0; j < filtered; ++j) {
    const float* centre = input + 16 + j;
    float v = fCoefficients[0] * centre[0];
    for (int32_t k = 1; k < taps; ++k) {
      v += fCoefficients[k] * centre[k];
      v += fCoefficients[k] * centre[-k];
    }
    buf[j] = v;
  }

  const float* t = fTable;
  float peak = fPeak;
  for (int32_t i = 0; i < kBlockFrames; ++i) {
    const uint64_t phi = phase0 + static_cast<uint64_t>(i) * fStep;
    const auto b = static_cast<size_t>(phi >> kFractionBits);
    // The top 8 of the 19 fraction bits pick one of 256 phases; half a frame gives 128.
    const auto h = static_cast<size_t>((phi >> 11) & 0xff);
    float y = buf[b] * t[1280 + h];
    y += buf[b + 1] * t[1024 + h];
    y += buf[b + 2] * t[768 + h];
    y += buf[b + 3] * t[512 + h];
    y += buf[b + 4] * t[256 + h];
    y += buf[b + 5] * t[h];
    // The peak is taken before the gain, so measuring does not depend on it.
    peak = std::max(peak, std::fabs(y));
    fBlock[i] = y * fGain;
  }
  fPeak = peak;
}

}  // namespace NSSnipora::NSDocumentUndoableAK
