/*
 * Keeps a sample's cut points sorted by frame and works out which of them count and how long each
 * one sounds. Setting the sensitivity or the gate stores the value and runs Recalculate, which
 * gives each active slice the frames up to the next active one and lets ComputeGatedLength shorten
 * that span. AddSlice and RemoveSlice change the list without updating lengths, so Recalculate has
 * to follow before lengths are read. Found slices are handed out as pointers into the vector,
 * which an insertion or removal can invalidate.
 */
#include "engine/SliceSequence.h"

#include "foundation/corvane/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

CSliceSequence::CSliceSequence(const CABCWaveSample* waveSample) : fWaveSample(waveSample) {}

// Maps 0 to 99 onto a threshold that falls from 32767 to 0. At 0 no 16-bit strength can exceed it,
// so only locked slices stay active; at 50 it is 16218.
void CSliceSequence::SetSensitivity(int32_t sensitivity) {
  fSensitivity = sensitivity;
  fThreshold = static_cast<int16_t>(32767 - NSCorvane::MulDivRoundAway(sensitivity, 32767, 99));
  Recalculate();
}

void CSliceSequence::SetGate(int32_t gate) {
  fGate = gate;
  Recalculate();
}

bool CSliceSequence::IsSliceActive(const CSlice& slice) const {
  return slice.fState == CSlice::kStateLocked ||
         (slice.fState == CSlice::kStateAutomatic && fThreshold < slice.fStrength);
}

bool CSliceSequence::IsSliceAboveThreshold(const CSlice& slice) const {
  return slice.fState == CSlice::kStateLocked || fThreshold < slice.fStrength;
}

void CSliceSequence::Recalculate() {
  // Gate 0 gives a level of 0.002 and gate 999 gives 1.0, on an exponential curve, so 500 lands
  // near 0.045.
  const float gateRatio = static_cast<float>(fGate) / -999.0f + 1.0f;
  const float gateLevel =
      static_cast<float>(std::pow(static_cast<double>(0.002f), static_cast<double>(gateRatio)));
  const int32_t frameCount = fWaveSample ? fWaveSample->GetFrameCount() : 0;
  auto closeSpan = [&](CSlice& slice, int32_t length) {
    slice.fLength = fGate > 0 ? ComputeGatedLength(slice.fPosition, length, gateLevel) : length;
  };
  // A length is known only once the next active slice turns up, so each span is closed one step
  // late. Inactive slices do not end a span; the active one before them runs on across them.
  CSlice* previous = nullptr;
  for (CSlice& slice : fSlices) {
    if (!IsSliceActive(slice)) {
      slice.fLength = 1;
      continue;
    }
    if (previous) closeSpan(*previous, slice.fPosition - previous->fPosition);
    previous = &slice;
  }
  if (previous) closeSpan(*previous, frameCount - previous->fPosition);
}

// Follows an envelope that starts at full scale, jumps to a louder window's peak and otherwise
// loses a tenth per window. Silence under a gate level of 0.5 is cut after seven windows, at 1024
// + 6 * 128 = 1792 frames. Without a preview the length comes back unchanged.
int32_t CSliceSequence::ComputeGatedLength(int32_t startFrame, int32_t lengthFrames, float gateLevel) const {
  const CWaveSamplePreview* preview = fWaveSample ? fWaveSample->GetPreview() : nullptr;
  if (!preview) return lengthFrames;
  const int32_t pairCount = preview->GetPairCount();
  const int16_t* left = preview->GetLeftPairs();
  const int16_t* right = preview->GetRightPairs();
  auto larger = [](int16_t mn, int16_t mx) {
    return std::abs(static_cast<int32_t>(mx)) > std::abs(static_cast<int32_t>(mn)) ? mx : mn;
  };
  float envelope = 1.0f;
  int32_t scanned = 0;
  int32_t window = 1024;
  int32_t p = startFrame;
  const int32_t end = startFrame + lengthFrames;
  while (p < end) {
    const int32_t n = std::min(end - p, window);
    // A pair covers 64 frames. A start inside a pair counts the whole pair, and a pair the window
    // only partly reaches is left to the next one. Frames past the preview count as silence.
    const int32_t first = std::max(0, p / 64);
    const int32_t last = std::min(pairCount, (p + n) / 64);
    int32_t peak = 0;
    for (int32_t k = first; k < last; ++k) {
      int32_t magnitude;
      if (right)
        // Both extremes are summed in 32 bits, so that two loud channels of
        // the same sign do not wrap, and saturated at full scale, so that
        // their sum cannot lift the envelope past it.
        magnitude = std::min(std::abs(static_cast<int32_t>(larger(left[2 * k], left[2 * k + 1])) +
                                      static_cast<int32_t>(larger(right[2 * k], right[2 * k + 1]))),
                             32767);
      else
        magnitude = std::max(std::abs(static_cast<int32_t>(left[2 * k])),
                             std::abs(static_cast<int32_t>(left[2 * k + 1])));
      peak = std::max(peak, magnitude);
    }
    const float m = static_cast<float>(peak) * 3.0517578125e-05f;
    scanned += n;
    if (m > envelope)
      envelope = m;
    else {
      envelope *= 0.9f;
      if (gateLevel > envelope) return scanned;
    }
    window = 128;
    p += n;
  }
  return lengthFrames;
}

void CSliceSequence::AddSlice(const CSlice& slice) {
  const int32_t frameCount = fWaveSample ? fWaveSample->GetFrameCount() : 0;
  if (slice.fPosition < 0 || slice.fPosition >= frameCount) return;
  auto it = std::lower_bound(fSlices.begin(), fSlices.end(), slice.fPosition,
                             [](const CSlice& s, int32_t position) { return s.fPosition < position; });
  // Positions stay unique: a slice at an occupied frame is merged into the one there. Locked
  // overrides the other states, automatic brings back a hidden slice, and an added hidden slice
  // changes no state.
  if (it != fSlices.end() && it->fPosition == slice.fPosition) {
    it->fStrength = std::max(it->fStrength, slice.fStrength);
    if (slice.fState == CSlice::kStateLocked)
      it->fState = CSlice::kStateLocked;
    else if (slice.fState == CSlice::kStateAutomatic && it->fState == CSlice::kStateHidden)
      it->fState = CSlice::kStateAutomatic;
    return;
  }
  fSlices.insert(it, slice);
}

void CSliceSequence::RemoveSlice(const CSlice& slice) {
  auto it = std::lower_bound(fSlices.begin(), fSlices.end(), slice.fPosition,
                             [](const CSlice& s, int32_t position) { return s.fPosition < position; });
  if (it != fSlices.end()) fSlices.erase(it);
}

bool CSliceSequence::FindSliceAt(int32_t frame, CSlice*& slice) {
  const CSlice* found = nullptr;
  // Without as_const this overload would call itself endlessly. Casting the const away is legal
  // because the object is not const here.
  const bool ok = std::as_const(*this).FindSliceAt(frame, found);
  slice = const_cast<CSlice*>(found);
  return ok;
}

bool CSliceSequence::FindSliceAt(int32_t frame, const CSlice*& slice) const {
  slice = nullptr;
  if (fSlices.empty()) return false;
  const CSlice& last = fSlices.back();
  if (frame > last.fPosition) return false;
  if (frame == last.fPosition) {
    slice = &last;
    return true;
  }
  for (const CSlice& s : fSlices) {
    if (s.fPosition >= frame) {
      if (s.fPosition != frame) return false;
      slice = &s;
      return true;
    }
  }
  return false;
}

bool CSliceSequence::FindNearestSlice(int32_t frame, const CSlice*& slice) const {
  slice = nullptr;
  int64_t best = 0;
  for (const CSlice& s : fSlices) {
    const int64_t distance = std::llabs(static_cast<int64_t>(s.fPosition) - frame);
    // The strict comparison gives ties to the earlier slice: with slices at 100 and 200, frame 150
    // finds 100.
    if (!slice || distance < best) {
      slice = &s;
      best = distance;
    }
  }
  return slice != nullptr;
}

bool CSliceSequence::FindNearestActiveSlice(int32_t frame, const CSlice*& slice) const {
  slice = nullptr;
  int64_t best = 0;
  for (const CSlice& s : fSlices) {
    if (!IsSliceActive(s)) continue;
    const int64_t distance = std::llabs(static_cast<int64_t>(s.fPosition) - frame);
    if (!slice || distance < best) {
      slice = &s;
      best = distance;
    }
  }
  return slice != nullptr;
}

int32_t CSliceSequence::FindNearestActiveBoundary(int32_t frame, int32_t endFrame) const {
  const CSlice* first = nullptr;
  const CSlice* last = nullptr;
  for (const CSlice& s : fSlices) {
    if (!IsSliceActive(s)) continue;
    if (!first) first = &s;
    last = &s;
  }
  // Frame 0 and endFrame act as extra boundaries, each winning on its own side of the halfway
  // point. With the first active slice at 100, frame 49 gives 0 and frame 50 gives 100.
  if (first && frame < first->fPosition / 2) return 0;
  if (last && frame > last->fPosition + (endFrame - last->fPosition) / 2) return endFrame;
  const CSlice* nearest = nullptr;
  if (FindNearestActiveSlice(frame, nearest)) return nearest->fPosition;
  return frame;
}

bool CSliceSequence::GetShortLeadIn(int32_t& frame) const {
  frame = 0;
  if (fSlices.empty()) return false;
  const int32_t position = fSlices.front().fPosition;
  if (position >= 1 && position <= 3999) {
    frame = position;
    return true;
  }
  return false;
}

void CSliceSequence::SettleFirstSlice(int32_t slicesAddedAtZero) {
  // The analysis always opens with a pending slice at frame 0; it only
  // stays when a real onset was also found there.
  if (slicesAddedAtZero == 1 && !fSlices.empty()) fSlices.erase(fSlices.begin());
  // AddSlice rejects positions outside the sample, so with no sample or an empty one the list
  // stays empty even after this.
  if (fSlices.empty()) AddSlice(CSlice(0, 0x4000));
}
