// A recorded sound held in memory: one or two channels of integer frames at
// one rate, with a loop range and an optional peak overview for drawing and
// gating. Every class answers every access in every number format. Plain
// single-threaded data: whoever shares a sample between threads guards it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CABCWaveSample;

// One (minimum, maximum) pair in 16-bit units per 64 frames and channel; each
// pair looks at a 192-frame window so neighbouring pairs overlap.
class CWaveSamplePreview {
 public:
  static constexpr int32_t kFramesPerPair = 64;
  static constexpr int32_t kWindowFrames = 192;

  CWaveSamplePreview() = default;
  virtual ~CWaveSamplePreview() = default;

  static CWaveSamplePreview* Build(const CABCWaveSample& sample);

  int32_t GetPairCount() const { return fPairCount; }
  bool IsStereo() const { return fStereo; }
  // 2 * pair count values: minimum, maximum of each block.
  const int16_t* GetLeftPairs() const { return fLeftPairs.data(); }
  // Null for a mono sample.
  const int16_t* GetRightPairs() const { return fStereo ? fRightPairs.data() : nullptr; }

 private:
  int32_t fPairCount = 0;
  bool fStereo = false;
  std::vector<int16_t> fLeftPairs;
  std::vector<int16_t> fRightPairs;
};

// Channel 1 is the left channel; any other number the right one.
class CABCWaveSample {
 public:
  virtual ~CABCWaveSample();

  virtual void AddChannelFrom(const CABCWaveSample& other, int32_t channel) = 0;
  virtual float GetFloatFrame(int32_t frame, int32_t channel) const = 0;
  virtual void SetFloatFrame(int32_t frame, float value, int32_t channel) = 0;
  virtual void GetFloatFrames(int32_t first, int32_t count, float* dest, int32_t channel) const = 0;
  virtual void SetFloatFrames(int32_t first, int32_t count, const float* src, int32_t channel) = 0;
  virtual int16_t Get16BitFrame(int32_t frame, int32_t channel) const = 0;
  virtual void Set16BitFrame(int32_t frame, int16_t value, int32_t channel) = 0;
  virtual void Get16BitFrames(int32_t first, int32_t count, int16_t* dest, int32_t channel) const = 0;
  virtual void Set16BitFrames(int32_t first, int32_t count, const int16_t* src, int32_t channel) = 0;
  virtual float Get24BitFloatFrame(int32_t frame, int32_t channel) const = 0;
  virtual void Set24BitFloatFrame(int32_t frame, float value, int32_t channel) = 0;
  virtual void Get24BitFloatFrames(int32_t first, int32_t count, float* dest, int32_t channel) const = 0;
  virtual void Set24BitFloatFrames(int32_t first, int32_t count, const float* src, int32_t channel) = 0;
  // Interleaved (left, right) pairs: 2 * count values.
  virtual void Get16BitStereoFrames(int32_t first, int32_t count, int16_t* dest) const = 0;
  virtual void Set16BitStereoFrames(int32_t first, int32_t count, const int16_t* src) = 0;
  virtual int32_t Get24BitFrame(int32_t frame, int32_t channel) const = 0;
  virtual void Set24BitFrame(int32_t frame, int32_t value, int32_t channel) = 0;
  virtual void Get24BitFrames(int32_t first, int32_t count, int32_t* dest, int32_t channel) const = 0;
  virtual void Set24BitFrames(int32_t first, int32_t count, const int32_t* src, int32_t channel) = 0;
  virtual void Get24BitStereoFrames(int32_t first, int32_t count, int32_t* dest) const = 0;
  virtual void Set24BitStereoFrames(int32_t first, int32_t count, const int32_t* src) = 0;
  virtual void Get24BitFloatStereoFrames(int32_t first, int32_t count, float* dest) const = 0;
  virtual void Set24BitFloatStereoFrames(int32_t first, int32_t count, const float* src) = 0;
  virtual int32_t FindQuietPointNear(int32_t frame) const = 0;

  bool IsStereo() const { return fStereo; }
  int32_t GetFrameCount() const { return fFrameCount; }
  uint32_t GetSampleRate() const { return fSampleRate; }
  uint32_t GetBitDepth() const { return fBitDepth; }
  uint32_t GetLoopMode() const { return fLoopMode; }
  // The loop points are read by the audio thread while it loops a plain
  // voice, without a lock, so they are single atomic words.
  uint32_t GetLoopStart() const { return fLoopStart.load(std::memory_order_relaxed); }
  uint32_t GetLoopEnd() const { return fLoopEnd.load(std::memory_order_relaxed); }
  bool IsLoopSet() const { return fLoopSet; }
  void SetLoopStart(uint32_t frame) { fLoopStart.store(frame, std::memory_order_relaxed); }
  void SetLoopEnd(uint32_t frame) { fLoopEnd.store(frame, std::memory_order_relaxed); }
  void SetLoop(uint32_t mode, uint32_t start, uint32_t end);
  bool OwnsPreview() const { return fOwnsPreview; }
  const CWaveSamplePreview* GetPreview() const { return fPreview; }
  const CWaveSamplePreview* CreatePreview();

 protected:
  CABCWaveSample(uint32_t sampleRateHz, int32_t frameCount, uint32_t bitDepth, bool stereo);
  CABCWaveSample(const CABCWaveSample& other);
  CABCWaveSample& operator=(const CABCWaveSample&) = delete;

  uint32_t fSampleRate;
  int32_t fFrameCount;
  uint32_t fBitDepth;
  bool fStereo;
  bool fOwnsPreview = false;
  CWaveSamplePreview* fPreview = nullptr;
  bool fLoopSet = false;
  uint32_t fLoopMode = 1;
  std::atomic<uint32_t> fLoopStart{0};
  std::atomic<uint32_t> fLoopEnd;
};

// The shared storage of both integer classes; Bits is 16 or 24.
template <int Bits>
class CIntegerWaveSample : public CABCWaveSample {
 public:
  using TValue = std::conditional_t<Bits == 16, int16_t, int32_t>;

  void AddChannelFrom(const CABCWaveSample& other, int32_t channel) override;
  float GetFloatFrame(int32_t frame, int32_t channel) const override;
  void SetFloatFrame(int32_t frame, float value, int32_t channel) override;
  void GetFloatFrames(int32_t first, int32_t count, float* dest, int32_t channel) const override;
  void SetFloatFrames(int32_t first, int32_t count, const float* src, int32_t channel) override;
  int16_t Get16BitFrame(int32_t frame, int32_t channel) const override;
  void Set16BitFrame(int32_t frame, int16_t value, int32_t channel) override;
  void Get16BitFrames(int32_t first, int32_t count, int16_t* dest, int32_t channel) const override;
  void Set16BitFrames(int32_t first, int32_t count, const int16_t* src, int32_t channel) override;
  float Get24BitFloatFrame(int32_t frame, int32_t channel) const override;
  void Set24BitFloatFrame(int32_t frame, float value, int32_t channel) override;
  void Get24BitFloatFrames(int32_t first, int32_t count, float* dest, int32_t channel) const override;
  void Set24BitFloatFrames(int32_t first, int32_t count, const float* src, int32_t channel) override;
  void Get16BitStereoFrames(int32_t first, int32_t count, int16_t* dest) const override;
  void Set16BitStereoFrames(int32_t first, int32_t count, const int16_t* src) override;
  int32_t Get24BitFrame(int32_t frame, int32_t channel) const override;
  void Set24BitFrame(int32_t frame, int32_t value, int32_t channel) override;
  void Get24BitFrames(int32_t first, int32_t count, int32_t* dest, int32_t channel) const override;
  void Set24BitFrames(int32_t first, int32_t count, const int32_t* src, int32_t channel) override;
  void Get24BitStereoFrames(int32_t first, int32_t count, int32_t* dest) const override;
  void Set24BitStereoFrames(int32_t first, int32_t count, const int32_t* src) override;
  void Get24BitFloatStereoFrames(int32_t first, int32_t count, float* dest) const override;
  void Set24BitFloatStereoFrames(int32_t first, int32_t count, const float* src) override;
  int32_t FindQuietPointNear(int32_t frame) const override;

 protected:
  // cleared false: the frames hold no values until the caller writes them.
  CIntegerWaveSample(uint32_t sampleRateHz, int32_t frameCount, bool stereo, bool cleared);
  CIntegerWaveSample(const CIntegerWaveSample& other);

  const TValue* Channel(int32_t channel) const { return channel == 1 ? fLeft.get() : fRight.get(); }
  TValue* Channel(int32_t channel) { return channel == 1 ? fLeft.get() : fRight.get(); }

  std::unique_ptr<TValue[]> fLeft;
  std::unique_ptr<TValue[]> fRight;
};

class C16BitWaveSample final : public CIntegerWaveSample<16> {
 public:
  C16BitWaveSample(uint32_t sampleRateHz, int32_t frameCount, bool stereo, bool cleared = true)
      : CIntegerWaveSample<16>(sampleRateHz, frameCount, stereo, cleared) {}
  C16BitWaveSample(const C16BitWaveSample& other) = default;
};

class C24BitWaveSample final : public CIntegerWaveSample<24> {
 public:
  C24BitWaveSample(uint32_t sampleRateHz, int32_t frameCount, bool stereo, bool cleared = true)
      : CIntegerWaveSample<24>(sampleRateHz, frameCount, stereo, cleared) {}
  C24BitWaveSample(const C24BitWaveSample& other) = default;
};

// Bit depth 8 or 16 makes a 16-bit sample, anything else a 24-bit one. The
// caller owns the result.
CABCWaveSample* CreateWaveSample(uint32_t sampleRateHz, int32_t frameCount, bool stereo, uint32_t bitDepth);
// The same without clearing the frames, for a reader that writes every frame
// before anything reads one (and deletes the sample when it cannot).
CABCWaveSample* CreateWaveSampleToFill(uint32_t sampleRateHz, int32_t frameCount, bool stereo,
                                       uint32_t bitDepth);
// A deep copy of the same class, or null for null or an unknown class.
CABCWaveSample* CloneWaveSample(const CABCWaveSample* sample);
