// The candidate cut points of one wave sample in position order, with the
// sensitivity that decides which analysed slices are active and the gate that
// shortens active slices once their sound has died away. Main thread only.
#pragma once

#include "engine/WaveSample.h"

#include <cstdint>
#include <vector>

class IAnalysisProgress;

class CSlice {
 public:
  enum : int32_t { kStateAutomatic = 1, kStateHidden = 2, kStateLocked = 3 };

  CSlice() = default;
  CSlice(int32_t positionFrame, int16_t strength, int32_t state = kStateAutomatic)
      : fPosition(positionFrame), fStrength(strength), fState(state) {}
  virtual ~CSlice() = default;
  CSlice(const CSlice&) = default;
  CSlice& operator=(const CSlice&) = default;

  int32_t GetPosition() const { return fPosition; }
  void SetPosition(int32_t frame) { fPosition = frame; }
  int32_t GetLength() const { return fLength; }
  void SetLength(int32_t frames) { fLength = frames; }
  int16_t GetStrength() const { return fStrength; }
  void SetStrength(int16_t strength) { fStrength = strength; }
  bool IsSelected() const { return fSelected; }
  void SetSelected(bool selected) { fSelected = selected; }
  int32_t GetState() const { return fState; }
  void SetState(int32_t state) { fState = state; }
  bool IsHidden() const { return fState == kStateHidden; }
  bool IsLocked() const { return fState == kStateLocked; }

  int32_t fPosition = 0;
  int32_t fLength = 1;
  int16_t fStrength = 0;
  bool fSelected = false;
  int32_t fState = kStateAutomatic;
};

class CSliceSequence {
 public:
  using TSlices = std::vector<CSlice>;
  using iterator = TSlices::iterator;
  using const_iterator = TSlices::const_iterator;

  explicit CSliceSequence(const CABCWaveSample* waveSample);
  CSliceSequence(const CSliceSequence&) = default;
  CSliceSequence& operator=(const CSliceSequence&) = default;
  virtual ~CSliceSequence() = default;

  void SetWaveSample(const CABCWaveSample* waveSample) { fWaveSample = waveSample; }
  const CABCWaveSample* GetWaveSample() const { return fWaveSample; }

  int32_t GetSensitivity() const { return fSensitivity; }
  int32_t GetGate() const { return fGate; }
  int16_t GetThreshold() const { return fThreshold; }
  int32_t GetSliceCount() const { return static_cast<int32_t>(fSlices.size()); }
  iterator Begin() { return fSlices.begin(); }
  iterator End() { return fSlices.end(); }
  const_iterator Begin() const { return fSlices.begin(); }
  const_iterator End() const { return fSlices.end(); }

  void SetSensitivity(int32_t sensitivity);
  void SetGate(int32_t gate);
  void Recalculate();
  void AddSlice(const CSlice& slice);
  void RemoveSlice(const CSlice& slice);

  bool IsSliceActive(const CSlice& slice) const;
  bool IsSliceAboveThreshold(const CSlice& slice) const;

  bool FindSliceAt(int32_t frame, CSlice*& slice);
  bool FindSliceAt(int32_t frame, const CSlice*& slice) const;
  bool FindNearestSlice(int32_t frame, const CSlice*& slice) const;
  bool FindNearestActiveSlice(int32_t frame, const CSlice*& slice) const;
  int32_t FindNearestActiveBoundary(int32_t frame, int32_t endFrame) const;
  bool GetShortLeadIn(int32_t& frame) const;

  // Adds one automatic slice per detected onset; progress and stop go
  // through the given interface.
  void Analyze(IAnalysisProgress& progress);
  void AnalyzeAndRecalculate(IAnalysisProgress& progress);
  // Merges a fresh analysis into slices the user may already have edited.
  void Reanalyze(IAnalysisProgress& progress);

  // Length of the span [start, start + length) cut where its sound has
  // decayed below the gate level, read off the sample's peak overview.
  int32_t ComputeGatedLength(int32_t startFrame, int32_t lengthFrames, float gateLevel) const;
  void SettleFirstSlice(int32_t slicesAddedAtZero);

 private:
  TSlices fSlices;
  int32_t fSensitivity = 0;
  int32_t fGate = 0;
  int16_t fThreshold = 32767;
  const CABCWaveSample* fWaveSample;
};
