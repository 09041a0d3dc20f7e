// Renders the loop offline exactly as the preview plays it: one sample per
// slice event inside the loop, or one sample for the whole loop. Works on its
// own copy of the document's sequencer with preview forced on, and converts
// positions into ticks of 15360 per quarter note for the exports' timing.
#pragma once

#include "engine/SniporaSequencer.h"

#include <cstdint>
#include <vector>

class CExporter {
 public:
  static constexpr int32_t kTicksPerQuarter = 15360;

  struct TPlacement {
    int32_t fStartTicks = 0;
    int32_t fEndTicks = 0;
    int32_t fLengthFrames = 0;
  };

  CExporter(const CSniporaSequencer& sequencer, bool perSlice, bool crop);
  CExporter(const CExporter&) = delete;
  CExporter& operator=(const CExporter&) = delete;
  virtual ~CExporter() = default;

  void SetOutputSampleRate(int32_t rateHz) { fSequencer.SetOutputSampleRate(rateHz); }
  int32_t GetSampleCount() const;
  bool IsWholeLoop() const { return !fPerSlice; }
  bool IsStereo() const;
  int32_t GetTempo() const { return fSequencer.GetTempo(); }
  void GetTimeSignature(int32_t& numerator, int32_t& denominator) const {
    fSequencer.GetTimeSignature(numerator, denominator);
  }
  int32_t GetLoopLengthTicks() const;
  // Ticks from the loop start of a position in source frames from it.
  int32_t FramesToTicks(int32_t framesFromLoopStart) const;
  TPlacement GetSamplePlacement(int32_t index) const;
  int64_t GetTotalFrameCount() const;
  // A new sample owned by the caller.
  CABCWaveSample* RenderSample(int32_t index);

 private:
  void RenderFrames(CABCWaveSample& sample, int32_t firstFrame, int32_t count);
  void ClearFrames(CABCWaveSample& sample, int32_t firstFrame, int32_t count);
  void RenderSlice(CABCWaveSample& sample, int32_t index);
  void RenderWholeLoop(CABCWaveSample& sample);
  const TSliceEvent& IndexedEvent(int32_t index) const;
  int32_t TriggerTime(int32_t index) const;
  int32_t LoopStart() const;
  int32_t LoopEnd() const;

  CSniporaSequencer fSequencer;
  std::vector<int32_t> fIndexes;
  bool fPerSlice;
  bool fCrop;
};
