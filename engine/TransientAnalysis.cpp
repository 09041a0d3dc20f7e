#include "engine/AnalysisProgress.h"
#include "engine/SliceSequence.h"

#include "foundation/corvane/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kReadBlockFrames = 1048576;
constexpr int32_t kWalkBackFrames = 500;
constexpr int32_t kQuietLevel = 1022;

int16_t ReadMixedFrame(const CABCWaveSample& sample, int32_t frame) {
  const int32_t left = sample.Get16BitFrame(frame, 1);
  if (!sample.IsStereo()) return static_cast<int16_t>(left);
  return static_cast<int16_t>((left + sample.Get16BitFrame(frame, 2)) / 2);
}

// Walks back from an onset to the zero crossing or quiet point that starts
// it, at most 500 frames.
int32_t FindCut(const CABCWaveSample& sample, int32_t onsetFrame) {
  const int32_t lo = std::max(0, onsetFrame - kWalkBackFrames);
  int32_t v = ReadMixedFrame(sample, onsetFrame);
  int32_t pos = onsetFrame;
  while (pos > lo) {
    const int32_t w = ReadMixedFrame(sample, pos - 1);
    if ((v > 0 && w < 0) || (v < 0 && w > 0) || std::abs(v) <= kQuietLevel) break;
    v = w;
    --pos;
  }
  return pos;
}

int16_t ComputeStrength(int16_t peak, int16_t& onsetFloor) {
  if (onsetFloor == 0) onsetFloor = 1;
  const int32_t strength = std::max<int32_t>(peak, 1) * 1024 / onsetFloor;
  return static_cast<int16_t>(std::clamp<int32_t>(strength, 1, 32767));
}

class CProgressScope {
 public:
  explicit CProgressScope(IAnalysisProgress& progress) : fProgress(progress) { fProgress.Begin(); }
  ~CProgressScope() {
    try {
      fProgress.Close();
    } catch (...) {
    }
  }
  CProgressScope(const CProgressScope&) = delete;
  CProgressScope& operator=(const CProgressScope&) = delete;
  IAnalysisProgress& operator*() { return fProgress; }

 private:
  IAnalysisProgress& fProgress;
};

}  // namespace

void CSliceSequence::Analyze(IAnalysisProgress& progressSink) {
  CProgressScope progress(progressSink);
  if (!fWaveSample) {
    (*progress).Finish();
    return;
  }
  const CABCWaveSample& sample = *fWaveSample;
  const int32_t frameCount = sample.GetFrameCount();
  const bool stereo = sample.IsStereo();

  // The detector's state in plain locals, so that the frame loop keeps it in
  // registers; only an onset (rare) leaves the loop's arithmetic.
  int16_t env = 100;
  int16_t floorLevel = 100;
  int16_t peak = 0;
  int16_t onsetFloor = 0;
  int16_t prev = 0;
  bool holding = false;
  int16_t holdLength = 300;
  int16_t holdStep = 200;
  int16_t holdCounter = 0;
  int16_t peakIndex = 0;
  int32_t pendingPosition = 0;
  int32_t addedAtZero = 0;

  // The onset floor goes in as a copy: what the strength makes of a floor of
  // 0 is never needed again, and no address of the loop's state escapes.
  auto finishPending = [this, &addedAtZero](int32_t position, int16_t strengthPeak, int16_t floorOfOnset) {
    AddSlice(CSlice(position, ComputeStrength(strengthPeak, floorOfOnset)));
    if (position == 0) ++addedAtZero;
  };

  const size_t bufferFrames = static_cast<size_t>(std::min(kReadBlockFrames, std::max(frameCount, 0)));
  std::vector<int16_t> mixed(bufferFrames);
  std::vector<int16_t> right(stereo ? bufferFrames : 0);

  for (int32_t blockStart = 0; blockStart < frameCount; blockStart += kReadBlockFrames) {
    (*progress).SetProgress(NSCorvane::MulDiv(blockStart, 1000, frameCount));
    if (blockStart > 0 && (*progress).IsStopRequested()) {
      SettleFirstSlice(addedAtZero);
      (*progress).ShowStoppedAlert();
      return;
    }
    const int32_t count = std::min(kReadBlockFrames, frameCount - blockStart);
    int16_t* x = mixed.data();
    sample.Get16BitFrames(blockStart, count, x, 1);
    if (stereo) {
      sample.Get16BitFrames(blockStart, count, right.data(), 2);
      const int16_t* r = right.data();
      for (int32_t at = 0; at < count; ++at)
        x[at] = static_cast<int16_t>((static_cast<int32_t>(x[at]) + r[at]) / 2);
    }

    for (int32_t at = 0; at < count; ++at) {
      const int16_t value = x[at];
      // The rise is taken in 32 bits and saturated: on loud material a
      // 16-bit difference wraps to a small or negative value and the onset
      // would be missed.
      const int32_t rise = std::abs(2 * static_cast<int32_t>(value) - prev);
      const int16_t e = static_cast<int16_t>(std::min(rise, 32767));
      prev = value;

      if (holding) {
        if (peak < e) {
          peakIndex = holdCounter;
          peak = e;
        }
        ++holdCounter;
        if (holdCounter != holdLength) continue;
        if (peakIndex > holdCounter - holdStep) {
          holdLength = static_cast<int16_t>(holdCounter + holdStep);
          holdStep = static_cast<int16_t>(holdStep >> 1);
          continue;
        }
        env = floorLevel = peak;
        holdLength = 300;
        holdStep = 200;
        holding = false;
        // Not a continue: the frame that ends a hold is already followed by
        // the envelope, and can itself be an onset.
      }
      if (env >= e) {
        env = static_cast<int16_t>(((static_cast<int32_t>(env) * 32552) >> 15) + 1);
        if (env < floorLevel) floorLevel = env;
      } else if (floorLevel >= (e >> 2)) {
        env = e;
      } else {
        const int32_t cut = FindCut(sample, blockStart + at);
        finishPending(pendingPosition, peak, onsetFloor);
        pendingPosition = cut;
        onsetFloor = floorLevel;
        peak = e;
        peakIndex = 0;
        holdCounter = 0;
        holding = true;
      }
    }
  }
  finishPending(pendingPosition, peak, onsetFloor);
  SettleFirstSlice(addedAtZero);
  (*progress).Finish();
}

void CSliceSequence::AnalyzeAndRecalculate(IAnalysisProgress& progress) {
  Analyze(progress);
  Recalculate();
}

void CSliceSequence::Reanalyze(IAnalysisProgress& progress) {
  CSliceSequence fresh(fWaveSample);
  fresh.AnalyzeAndRecalculate(progress);
  for (CSlice slice : fresh.fSlices) {
    const CSlice* nearest = nullptr;
    if (FindNearestSlice(slice.fPosition, nearest) &&
        std::abs(static_cast<int64_t>(nearest->fPosition) - slice.fPosition) <= 64)
      slice.fPosition = nearest->fPosition;
    AddSlice(slice);
  }
  Recalculate();
}
