// The playback engine of one document and owner of its playback parameters.
// The main thread sets parameters and sends transport commands through a
// command word under a mutex; the audio thread takes them at its next Render,
// schedules the slice events on a 64-frame grid at the preview tempo and
// renders the sampler and the equalizer.
#pragma once

#include "engine/EqualizerEffect.h"
#include "engine/SliceSequence.h"
#include "engine/SniporaSampler.h"
#include "engine/WaveSample.h"

#include "foundation/corvane/Mutex.h"

#include <cstdint>
#include <memory>
#include <vector>

using TSliceEventList = std::vector<TSliceEvent>;

// A trigger time in output frames put on the 64-frame grid of the audio
// blocks. Schedule times are summed in 64 bits and held to the 32-bit range:
// a long loop played far below its own tempo at a high output rate leaves it.
int32_t RoundToBlockGrid(int64_t frames);

// Builds the playable spans of the sample from its active slices, split at
// the loop points. Spans of no length are never part of the list.
TSliceEventList* BuildSliceEvents(const CABCWaveSample& waveSample, const CSliceSequence* slices,
                                  bool silenceSelected, bool previewActive);

// Peaks and clipping of the output since the last read; written by the audio
// thread, read (and reset) by the main thread.
class TOutputMeter {
 public:
  void Update(bool clipped, float peakLeft, float peakRight);
  float ReadAndResetPeakLeft();
  float ReadAndResetPeakRight();
  bool ReadAndResetClipped();

 private:
  NSCorvane::CMutex fMutex;
  float fPeakLeft = 0.0f;
  float fPeakRight = 0.0f;
  bool fClipped = false;
};

class CSniporaSequencer {
 public:
  enum EState : int32_t { kIdle = 0, kStopping = 1, kPlayingLoop = 2, kPlayingOnce = 3 };
  enum ECommand : int32_t { kNoCommand = 0, kCommandPlayLoop = 1, kCommandPlaySlice = 2, kCommandStop = 3 };
  static constexpr int kBlockFrames = 64;

  explicit CSniporaSequencer(CABCWaveSample* waveSample);
  CSniporaSequencer(const CSniporaSequencer& other);
  CSniporaSequencer& operator=(const CSniporaSequencer&) = delete;
  virtual ~CSniporaSequencer();

  // Musical settings: set under the command mutex; the caller rebuilds the
  // slice events where they depend on them.
  void SetTempo(int32_t milliBpm);
  int32_t GetTempo() const { return fTempo; }
  void SetTimeSignature(int32_t numerator, int32_t denominator);
  void GetTimeSignature(int32_t& numerator, int32_t& denominator) const;
  void SetBars(int32_t bars);
  int32_t GetBars() const { return fBars; }
  void SetBeats(int32_t beats);
  int32_t GetBeats() const { return fBeats; }
  void SetSilenceSelected(bool silence);
  bool IsSilenceSelected() const { return fSilenceSelected; }
  void SetPreviewEnabled(bool enabled);
  bool IsPreviewEnabled() const { return fPreviewEnabled; }
  bool IsPreviewActive() const { return fPreviewEnabled && (fBars != 0 || fBeats != 0); }
  void SetLoopStart(int32_t frame);
  void SetLoopEnd(int32_t frame);

  // Effect parameters, forwarded to the sampler and the equalizer.
  void SetPitch(int16_t cents) { fSampler.SetPitch(cents); }
  int16_t GetPitch() const { return fSampler.GetPitch(); }
  void SetGain(int16_t thousandths) { fSampler.SetGain(thousandths); }
  int16_t GetGain() const { return fSampler.GetGain(); }
  void SetEnvelopeEnabled(bool on) { fSampler.SetEnvelopeEnabled(on); }
  bool IsEnvelopeEnabled() const { return fSampler.IsEnvelopeEnabled(); }
  void SetEnvelopeAttack(int16_t v) { fSampler.SetEnvelopeAttack(v); }
  int16_t GetEnvelopeAttack() const { return fSampler.GetEnvelopeAttack(); }
  void SetEnvelopeDecay(int16_t v) { fSampler.SetEnvelopeDecay(v); }
  int16_t GetEnvelopeDecay() const { return fSampler.GetEnvelopeDecay(); }
  void SetEnvelopeStretch(int16_t v) { fSampler.SetEnvelopeStretch(v); }
  int16_t GetEnvelopeStretch() const { return fSampler.GetEnvelopeStretch(); }
  void SetCompressorEnabled(bool on) { fSampler.SetCompressorEnabled(on); }
  bool IsCompressorEnabled() const { return fSampler.IsCompressorEnabled(); }
  void SetCompressorThreshold(int16_t v) { fSampler.SetCompressorThreshold(v); }
  int16_t GetCompressorThreshold() const { return fSampler.GetCompressorThreshold(); }
  void SetCompressorRatio(int16_t v) { fSampler.SetCompressorRatio(v); }
  int16_t GetCompressorRatio() const { return fSampler.GetCompressorRatio(); }
  void SetCompressorAttack(int16_t v) { fSampler.SetCompressorAttack(v); }
  int16_t GetCompressorAttack() const { return fSampler.GetCompressorAttack(); }
  void SetCompressorRelease(int16_t v) { fSampler.SetCompressorRelease(v); }
  int16_t GetCompressorRelease() const { return fSampler.GetCompressorRelease(); }
  void SetEqEnabled(bool on) { fEqualizer.SetEnabled(on); }
  bool IsEqEnabled() const { return fEqualizer.IsEnabled(); }
  void SetEqLowCut(int16_t v) { fEqualizer.SetLowCut(v); }
  int16_t GetEqLowCut() const { return fEqualizer.GetLowCut(); }
  void SetEqLowFrequency(int16_t v) { fEqualizer.SetLowFrequency(v); }
  int16_t GetEqLowFrequency() const { return fEqualizer.GetLowFrequency(); }
  void SetEqLowQ(int16_t v) { fEqualizer.SetLowQ(v); }
  int16_t GetEqLowQ() const { return fEqualizer.GetLowQ(); }
  void SetEqLowGain(int16_t v) { fEqualizer.SetLowGain(v); }
  int16_t GetEqLowGain() const { return fEqualizer.GetLowGain(); }
  void SetEqHighFrequency(int16_t v) { fEqualizer.SetHighFrequency(v); }
  int16_t GetEqHighFrequency() const { return fEqualizer.GetHighFrequency(); }
  void SetEqHighQ(int16_t v) { fEqualizer.SetHighQ(v); }
  int16_t GetEqHighQ() const { return fEqualizer.GetHighQ(); }
  void SetEqHighGain(int16_t v) { fEqualizer.SetHighGain(v); }
  int16_t GetEqHighGain() const { return fEqualizer.GetHighGain(); }
  void SetEqHighCut(int16_t v) { fEqualizer.SetHighCut(v); }
  int16_t GetEqHighCut() const { return fEqualizer.GetHighCut(); }

  // Rates and tempo.
  int32_t GetClampedSampleRate() const;
  void SetOutputSampleRate(int32_t rateHz);
  int32_t GetOutputSampleRate() const { return fSampler.GetOutputSampleRate(); }
  int32_t ComputeLoopTempo() const;
  int32_t ToOutputFrames(int32_t sourceFrames, bool scaled) const;
  int32_t ToPlaybackOutputFrames(int32_t sourceFrames) const {
    return ToOutputFrames(sourceFrames, IsPreviewActive());
  }

  // Transport commands (main thread). With no slice events they do nothing.
  void PlayLoop();
  void PlaySliceAt(int32_t frame);
  void PlaySliceAtCursorAndAdvance();
  void PlaySliceAtCursor();
  void Stop();
  // Ends playback at once, without the audio thread's part; only for a
  // sequencer that no render call can reach (the player has let go of it).
  void ForceStop();
  void StopOrRewind();

  // Cursor moves; effective while idle, stopping or with a stop pending.
  void SetCursor(int32_t frame);
  void MoveCursorToPreviousSlice();
  void MoveCursorToNextSlice();
  void MoveCursorToLoopStart();
  void MoveCursorToLoopEnd();
  void ResetCursor();
  void SnapCursorToSliceEvent();
  int32_t GetCursor() const;

  // Queries.
  int32_t GetPlayPosition() const;
  bool IsPlaying() const;
  bool IsBusy() const;
  int32_t GetState() const;
  bool HasSliceEvents() const { return !fEvents->empty(); }
  int32_t GetSliceStartAt(int32_t frame) const;
  CABCWaveSample* GetWaveSample() const { return fWaveSample; }
  TOutputMeter& GetOutputMeter() { return fOutputMeter; }
  float ReadAndResetCompressorMaxGain() { return fSampler.ReadAndResetMaxCompressorGain(); }
  float ReadAndResetCompressorMinGain() { return fSampler.ReadAndResetMinCompressorGain(); }

  // Sample and slices (main thread).
  void SetWaveSample(CABCWaveSample* waveSample);
  void SetWaveSampleAndSlices(CABCWaveSample* waveSample, const CSliceSequence* slices);
  void SetSliceSequence(const CSliceSequence* slices);
  void RebuildSliceEvents();

  // The slice-event list (main thread, or offline copies).
  int32_t GetSliceEventCount() const { return static_cast<int32_t>(fEvents->size()); }
  const TSliceEvent& GetSliceEvent(int32_t index) const { return fEvents->at(static_cast<size_t>(index)); }
  // The last event starting at or before the frame, the first one when the
  // frame precedes all; null when there are no events.
  const TSliceEvent* FindSliceEventAt(int32_t frame) const;
  const TSliceEvent* FindFirstLoopEvent() const;
  const TSliceEvent* FindNextSliceEvent(int32_t frame) const;
  void StartSliceEventVoice(int32_t index);
  int32_t EstimateSliceEventLength(const TSliceEvent& event) const {
    return fSampler.EstimateSliceVoiceLength(event);
  }

  bool ResetVoicesAndEffects();

  // Audio thread: any number of frames, carried over in 64-frame blocks.
  void Render(float* left, float* right, int32_t frameCount);
  void RenderBlock(float* left, float* right);
  // As RenderBlock; a mono caller passes no right channel.
  void RenderBlockForSample(float* left, float* right);

 private:
  void ForceStopLocked();
  int32_t FindEventIndexAt(int32_t frame) const;
  int32_t FindFirstLoopEventIndex() const;
  int32_t FindNextEventIndex(int32_t frame) const;
  int32_t StartOf(int32_t index) const {
    return index < 0 ? 0 : (*fEvents)[static_cast<size_t>(index)].fStart;
  }
  int32_t LoopStart() const;
  int32_t LoopEnd() const;
  int32_t FrameCount() const;
  bool CursorMovable() const { return fState == kIdle || fState == kStopping || fCommand == kCommandStop; }
  void FollowCursor() {
    if (fState == kIdle) fPlayPosition = fCursor;
  }
  void SwapSliceEvents(TSliceEventList* events);
  void ComputeScheduleStart(int32_t current);
  void ComputeNextEventDelay(int32_t current, int32_t next);
  void TakeCommand();
  void ScheduleBlock();
  void Trigger();
  // A loop whose event list has emptied plays out its voice and stops.
  void EndLoopWithoutEvents();

  CABCWaveSample* fWaveSample;
  const CSliceSequence* fSliceSequence = nullptr;
  CSniporaSampler fSampler;
  CEqualizerEffect fEqualizer;
  TOutputMeter fOutputMeter;
  mutable NSCorvane::CMutex fEventListMutex;
  std::unique_ptr<TSliceEventList> fEvents;
  mutable NSCorvane::CMutex fCommandMutex;

  int32_t fState = kIdle;
  int32_t fCommand = kNoCommand;
  TSliceEvent fPendingEvent;
  int32_t fCursor = 0;
  int32_t fPlayPosition = 0;
  bool fPlaying = false;

  int32_t fCurrent = 0;
  int32_t fScheduleStart = 0;
  int32_t fLastDelay = 0;
  int32_t fCountdown = 0;
  int32_t fSavedTempo = 0;
  int32_t fSavedLoopTempo = 0;
  int32_t fSavedLoopStart = 0;
  int32_t fSavedLoopEnd = 0;
  bool fSliceVoice = false;
  bool fSwitchPending = false;
  float fLeftoverLeft[kBlockFrames] = {};
  float fLeftoverRight[kBlockFrames] = {};
  int32_t fLeftoverCount = 0;

  bool fSilenceSelected = false;
  int32_t fTempo = 130000;
  int32_t fNumerator = 4;
  int32_t fDenominator = 4;
  int32_t fBars = 0;
  int32_t fBeats = 0;
  bool fPreviewEnabled = false;
};
