// The eight-voice slice sampler: turns slice events into a 64-frame stereo
// block each time the sequencer asks. Slice voices play one event with pitch,
// gain, envelope and compressor and stretch it by looping its tail back and
// forth while fading; plain voices play the sample as recorded. Parameters are
// written by the main thread and read by the audio thread once per block.
#pragma once

#include "engine/WaveSample.h"

#include "foundation/corvane/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

// One playable span of the loop, built by the sequencer and played by one
// voice. End frames are exclusive.
struct TSliceEvent {
  int32_t fStart = 0;
  int32_t fEnd = 0;
  int32_t fTailStart = 0;
  int32_t fTailEnd = 0;
  float fTailLevel = 0.0f;

  // Picks the tail of a preview event: the loudest frame near the end and
  // the loudest frame some way before it, with the level ratio between them.
  static void ComputeTail(TSliceEvent& event, const CABCWaveSample& waveSample);
};

struct TSamplerVoice {
  enum : uint32_t { kKindSlice = 1, kKindPlain = 2 };
  enum : uint32_t { kSilent = 0, kAttack = 1, kSustain = 2, kRelease = 3 };
  // Slice voices: 0 forward before the tail, 1 forward in it, 2 backward.
  // Plain voices: 1 loop, 0 play once.
  enum : uint32_t { kPlayOnce = 0, kLoop = 1, kForward = 0, kTailForward = 1, kTailBackward = 2 };

  uint32_t fKind = 0;
  int32_t fPosition = 0;
  int32_t fPhase = 0;
  float fStepRatio = 0.0f;
  uint32_t fDirection = 0;
  int32_t fLoopStart = 0;
  int32_t fLoopEnd = 0;
  uint32_t fState = kSilent;
  float fLevel = 0.0f;
  float fGain = 0.0f;
  bool fInTail = false;
  float fFade = 0.0f;
  float fFadeStep = 0.0f;
  float fTailGain = 0.0f;
  float fTailGainStep = 0.0f;
  uint32_t fCompressorState = 0;
  float fCompressorEnvelope = 0.0f;
};

class CSniporaSampler {
 public:
  static constexpr int kBlockFrames = 64;
  static constexpr int kVoiceCount = 8;
  static constexpr int32_t kMaxStep = 0x100000;
  static constexpr int kScratchFrames = 64 * 64 + 16;
  static constexpr float kSilenceLevel = 6.25e-5f;
  static constexpr float kPlainGain = 0.8333333f;

  struct TBlock {
    float* fLeft;
    float* fRight;
  };

  CSniporaSampler(const CABCWaveSample* waveSample, int32_t outputRateHz);
  CSniporaSampler(const CSniporaSampler& other);
  CSniporaSampler& operator=(const CSniporaSampler&) = delete;
  virtual ~CSniporaSampler();

  void SetWaveSample(const CABCWaveSample* waveSample) { fWaveSample = waveSample; }
  const CABCWaveSample* GetWaveSample() const { return fWaveSample; }
  void SetOutputSampleRate(int32_t rateHz);
  int32_t GetOutputSampleRate() const { return fOutputRate; }

  void SetPitch(int16_t cents) { fPitch.store(cents, kRelaxed); }
  int16_t GetPitch() const { return fPitch.load(kRelaxed); }
  void SetGain(int16_t thousandths) { fGain.store(static_cast<float>(thousandths), kRelaxed); }
  int16_t GetGain() const { return static_cast<int16_t>(static_cast<int32_t>(fGain.load(kRelaxed))); }
  void SetEnvelopeEnabled(bool enabled) { fEnvelopeEnabled.store(enabled, kRelaxed); }
  void SetEnvelopeAttack(int16_t index) { fEnvelopeAttack.store(index, kRelaxed); }
  void SetEnvelopeDecay(int16_t index) { fEnvelopeDecay.store(index, kRelaxed); }
  void SetEnvelopeStretch(int16_t percent) { fEnvelopeStretch.store(percent, kRelaxed); }
  bool IsEnvelopeEnabled() const { return fEnvelopeEnabled.load(kRelaxed); }
  int16_t GetEnvelopeAttack() const { return fEnvelopeAttack.load(kRelaxed); }
  int16_t GetEnvelopeDecay() const { return fEnvelopeDecay.load(kRelaxed); }
  int16_t GetEnvelopeStretch() const { return fEnvelopeStretch.load(kRelaxed); }
  void SetCompressorEnabled(bool enabled) { fCompressorEnabled.store(enabled, kRelaxed); }
  void SetCompressorAttack(int16_t index) { fCompressorAttack.store(index, kRelaxed); }
  void SetCompressorRelease(int16_t index) { fCompressorRelease.store(index, kRelaxed); }
  void SetCompressorRatio(int16_t step) { fCompressorRatio.store(step, kRelaxed); }
  void SetCompressorThreshold(int16_t step) { fCompressorThreshold.store(step, kRelaxed); }
  bool IsCompressorEnabled() const { return fCompressorEnabled.load(kRelaxed); }
  int16_t GetCompressorAttack() const { return fCompressorAttack.load(kRelaxed); }
  int16_t GetCompressorRelease() const { return fCompressorRelease.load(kRelaxed); }
  int16_t GetCompressorRatio() const { return fCompressorRatio.load(kRelaxed); }
  int16_t GetCompressorThreshold() const { return fCompressorThreshold.load(kRelaxed); }

  void StartSliceVoice(const TSliceEvent& event);
  void StartEventVoice(const TSliceEvent& event);
  void StartLoopingVoice(int32_t frame);
  void ReleaseAllVoices();
  void SilenceAllVoices();
  void StopLooping();
  bool IsLastVoiceFinished() const;
  bool IsLastVoiceInTail() const;
  int32_t GetLastVoicePosition() const;
  const TSamplerVoice& GetVoice(int index) const { return fVoices[index]; }
  int16_t GetLastVoice() const { return fLastVoice; }

  void Render(const TBlock& block);

  float ReadAndResetMaxCompressorGain();
  float ReadAndResetMinCompressorGain();

  // Output frames a slice voice of the event sounds, for offline rendering.
  int32_t EstimateSliceVoiceLength(const TSliceEvent& event) const;

 private:
  static constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

  TSamplerVoice& TakeNextVoice();
  void InitVoice(TSamplerVoice& voice, uint32_t kind, int32_t position) const;
  // Answers the compressor gain the voice's gain holds, for the meter.
  float InitSliceVoice(TSamplerVoice& voice, const TSliceEvent& event) const;
  float ComputeCompressorGain(const TSamplerVoice& voice) const;
  float ComputeVoiceGain(const TSamplerVoice& voice, float compressorGain) const;
  void RecordCompressorGain(float compressorGain);
  int32_t ComputeSliceStep(const TSamplerVoice& voice) const;
  void RenderSliceVoice(TSamplerVoice& voice, const TBlock& block);
  void RenderPlainVoice(TSamplerVoice& voice, const TBlock& block);
  // The block both kinds of voice share: readFrame(k) fills scratch frame k
  // and steps the voice's cursor, commit() keeps the cursor where the block
  // ends, then the look-ahead is read and the block mixed at the gain, which
  // rises by ramp up to target while ramp is above slope, else by slope.
  template <typename TReadFrame, typename TCommit>
  void MixVoice(TSamplerVoice& voice, const TBlock& block, int32_t step, TReadFrame readFrame, TCommit commit,
                float target, float ramp, float slope);
  void LoadScratchFrame(int32_t k, int32_t position, float weight, bool stereo);
  // Reads the run of frames around position into the frame cache.
  void FillFrameCache(int32_t position, bool stereo);
  void ReadLoopRange(int32_t position, int32_t& loopStart, int32_t& loopEnd) const;
  void AddInterpolatedFrame(const TBlock& block, int k, int32_t f, float gain) const;

  const CABCWaveSample* fWaveSample;
  int32_t fOutputRate = 0;
  std::atomic<int16_t> fPitch{0};
  std::atomic<float> fGain{1000.0f};
  std::atomic<bool> fEnvelopeEnabled{true};
  std::atomic<int16_t> fEnvelopeAttack{21};
  std::atomic<int16_t> fEnvelopeDecay{1023};
  std::atomic<int16_t> fEnvelopeStretch{40};
  std::atomic<bool> fCompressorEnabled{false};
  std::atomic<int16_t> fCompressorThreshold{77};
  std::atomic<int16_t> fCompressorRatio{39};
  std::atomic<int16_t> fCompressorAttack{193};
  std::atomic<int16_t> fCompressorRelease{350};

  int16_t fLastVoice = 0;
  const float* fRateTable = nullptr;
  const float* fDecayTable = nullptr;
  const int32_t* fPitchTable = nullptr;
  const float* fInterpolationTable = nullptr;
  std::unique_ptr<float[]> fScratchLeft;
  std::unique_ptr<float[]> fScratchRight;
  // Frames of the sample read a run at a time rather than one virtual call
  // each; they hold only inside one Render call.
  static constexpr int32_t kFrameCacheSize = 128;
  float fCacheLeft[kFrameCacheSize];
  float fCacheRight[kFrameCacheSize];
  int32_t fCacheFirst = 0;
  int32_t fCacheCount = 0;
  TSamplerVoice fVoices[kVoiceCount];
  NSCorvane::CMutex fMeterMutex;
  float fMinCompressorGain = 1.0f;
  float fMaxCompressorGain = 1.0f;
};
