/*
 * Mixes the sounding voices into blocks of 64 stereo frames, reading the sample at a fractional
 * step and interpolating between its frames. Starting a voice releases the others and takes the
 * next slot in turn; Render then advances each voice along a slice path or a plain path, and both
 * end in MixVoice. There, source frames pass through a small cache into scratch buffers that the
 * voices use one after another. Envelope levels move once per block, while the gain is smoothed
 * frame by frame. The lookup tables depend on the output rate, so the constructors set that rate
 * before anything can render.
 */
#include "engine/SniporaSampler.h"

#include "engine/DSPTables.h"
#include "engine/RenderLimits.h"

#include "foundation/corvane/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Together with the largest step this fixes the scratch size: kMaxStep is 64 frames per output
// frame, so a block consumes at most 64 * 64 frames and reads 16 more.
constexpr int kReadAhead = 16;

int32_t TableIndex(int32_t setting) { return std::clamp<int32_t>(setting, 0, CDSPTables::kTableSize - 1); }

float SafeFrame(const CABCWaveSample* sample, int32_t frame, int32_t channel) {
  if (!sample || frame < 0 || frame >= sample->GetFrameCount()) return 0.0f;
  return sample->GetFloatFrame(frame, channel);
}

// The step in 14-bit fixed point. It never exceeds what the scratch buffers
// hold, and never drops to 0, which would freeze a voice where it stands.
int32_t LimitStep(float step) {
  // Written as a negated comparison so that NaN also ends up as 1. Both limits are tested before
  // the cast, because converting an out-of-range float to an integer is undefined.
  if (!(step >= 1.0f)) return 1;
  if (step >= static_cast<float>(CSniporaSampler::kMaxStep)) return CSniporaSampler::kMaxStep;
  return static_cast<int32_t>(step);
}

}  // namespace

// Looks for loud frames on the left channel so that the tail can be looped between two points of
// known level. At 44100 Hz with an event from 0 to 50000, the tail end is sought from 49600 down
// to 49201. If it is 49600, the tail start is sought from 29600 down to 29201.
void TSliceEvent::ComputeTail(TSliceEvent& event, const CABCWaveSample& waveSample) {
  const int32_t rate = static_cast<int32_t>(waveSample.GetSampleRate());
  const int32_t a = NSCorvane::MulDiv(400, rate, 44100);
  const int32_t b = NSCorvane::MulDiv(20000, rate, 44100);
  const int32_t start = event.fStart;
  const int32_t end = event.fEnd;
  // An event shorter than three search windows has no room for separate searches, so all of it
  // becomes the tail, at equal level.
  if (static_cast<int64_t>(end) - start < 3 * static_cast<int64_t>(a) || a <= 0) {
    event.fTailStart = start;
    event.fTailEnd = end;
    event.fTailLevel = 1.0f;
    return;
  }
  // Scans backwards and replaces the best only on a strictly louder frame, so among equals the
  // latest wins. Starting magnitude at -1 makes even a silent frame count as found.
  auto loudest = [&](int32_t from, int32_t count, int32_t lowest, float& magnitude) {
    int32_t best = from;
    magnitude = -1.0f;
    for (int32_t k = 0; k < count && from - k >= lowest; ++k) {
      const float m = std::fabs(SafeFrame(&waveSample, from - k, 1));
      if (m > magnitude) {
        magnitude = m;
        best = from - k;
      }
    }
    return best;
  };
  float g = 0.0f;
  event.fTailEnd = loudest(end - a, a, start, g);
  float l = 0.0f;
  // Going back at most half the distance to the start keeps part of the event in front of the
  // tail, however short the event is.
  const int32_t from = event.fTailEnd - std::min(b, (event.fTailEnd - start) / 2);
  event.fTailStart = loudest(from, a, start, l);
  event.fTailLevel = l > 0.0f ? g / l : 1.0f;
}

CSniporaSampler::CSniporaSampler(const CABCWaveSample* waveSample, int32_t outputRateHz)
    : fWaveSample(waveSample),
      fScratchLeft(new float[kScratchFrames]()),
      fScratchRight(new float[kScratchFrames]()) {
  SetOutputSampleRate(outputRateHz);
}

// Copies the settings but not the playing state: the new sampler has silent voices, its own
// scratch buffers and fresh meter readings. The gain is taken straight from the atomic, since
// GetGain would narrow it to 16 bits. fOutputRate is still 0 when the body runs, so the call there
// acquires the tables for this object as well.
CSniporaSampler::CSniporaSampler(const CSniporaSampler& other)
    : fWaveSample(other.fWaveSample),
      fPitch(other.GetPitch()),
      fGain(other.fGain.load(kRelaxed)),
      fEnvelopeEnabled(other.IsEnvelopeEnabled()),
      fEnvelopeAttack(other.GetEnvelopeAttack()),
      fEnvelopeDecay(other.GetEnvelopeDecay()),
      fEnvelopeStretch(other.GetEnvelopeStretch()),
      fCompressorEnabled(other.IsCompressorEnabled()),
      fCompressorThreshold(other.GetCompressorThreshold()),
      fCompressorRatio(other.GetCompressorRatio()),
      fCompressorAttack(other.GetCompressorAttack()),
      fCompressorRelease(other.GetCompressorRelease()),
      fScratchLeft(new float[kScratchFrames]()),
      fScratchRight(new float[kScratchFrames]()) {
  SetOutputSampleRate(other.fOutputRate);
}

CSniporaSampler::~CSniporaSampler() {
  if (fOutputRate != 0) {
    // An exception leaving a destructor would end the program, so a failing release is swallowed.
    try {
      GetDSPTablesCache().Release(static_cast<uint32_t>(fOutputRate));
    } catch (...) {
    }
  }
}

void CSniporaSampler::SetOutputSampleRate(int32_t rateHz) {
  const int32_t rate = ClampOutputRate(rateHz);
  if (rate == fOutputRate) return;
  CDSPTablesCache& cache = GetDSPTablesCache();
  // The new rate is acquired before the old one is released, so if acquiring throws, the current
  // tables are still held and the members unchanged. The table pointers are plain members, so this
  // must not run while Render does.
  cache.Acquire(static_cast<uint32_t>(rate));
  const CDSPTables* tables = cache.Find(static_cast<uint32_t>(rate));
  if (fOutputRate != 0) cache.Release(static_cast<uint32_t>(fOutputRate));
  fOutputRate = rate;
  fRateTable = tables->GetRateTable();
  fDecayTable = tables->GetDecayTable();
  fPitchTable = CDSPTables::GetPitchTable();
  fInterpolationTable = CDSPTables::GetInterpolationTable();
}

// Goes round the slots in order and takes one even if it is still sounding. The returned voice
// still has its old contents, which each caller overwrites.
TSamplerVoice& CSniporaSampler::TakeNextVoice() {
  fLastVoice = static_cast<int16_t>((fLastVoice + 1) % kVoiceCount);
  ReleaseAllVoices();
  return fVoices[fLastVoice];
}

// The envelope follows the time since the voice started, not the loudness of the signal. With
// threshold 77 and ratio 39, t is about 0.31 and r about 0.31: an envelope of 1 gives a gain near
// 0.76, and one at or below t gives about 1.13. The 0.001 keeps the divisor above zero.
float CSniporaSampler::ComputeCompressorGain(const TSamplerVoice& voice) const {
  if (!IsCompressorEnabled()) return 1.0f;
  const float t = static_cast<float>(GetCompressorThreshold()) * 0.00390625f + 0.01f;
  const float r = static_cast<float>(GetCompressorRatio()) / 127.0f;
  return 1.0f / (2.0f * std::max(t, voice.fCompressorEnvelope) * r + (1.0f - r) + 0.001f);
}

float CSniporaSampler::ComputeVoiceGain(const TSamplerVoice& voice, float compressorGain) const {
  // A gain of 1000 with full level and no compression comes to kPlainGain, the gain at which plain
  // voices start.
  return (fGain.load(kRelaxed) * 0.001f) * (voice.fLevel * compressorGain) * kPlainGain;
}

void CSniporaSampler::RecordCompressorGain(float compressorGain) {
  // The audio thread never waits for the meter: a busy meter skips this
  // block's reading.
  NSCorvane::CMutexTryLock lock(fMeterMutex);
  if (lock.IsLocked()) {
    fMinCompressorGain = std::min(fMinCompressorGain, compressorGain);
    fMaxCompressorGain = std::max(fMaxCompressorGain, compressorGain);
  }
}

void CSniporaSampler::InitVoice(TSamplerVoice& voice, uint32_t kind, int32_t position) const {
  voice = TSamplerVoice();
  voice.fKind = kind;
  voice.fPosition = position;
  voice.fPhase = 0;
  const float sampleRate =
      fWaveSample ? static_cast<float>(fWaveSample->GetSampleRate()) : static_cast<float>(fOutputRate);
  voice.fStepRatio = sampleRate / static_cast<float>(fOutputRate);
}

// Writes only to the voice it is given, so EstimateSliceVoiceLength can run it on a local one
// without disturbing playback or the meter.
float CSniporaSampler::InitSliceVoice(TSamplerVoice& voice, const TSliceEvent& event) const {
  InitVoice(voice, TSamplerVoice::kKindSlice, event.fStart);
  const bool envelope = IsEnvelopeEnabled();
  if (envelope && GetEnvelopeAttack() > 0) {
    voice.fState = TSamplerVoice::kAttack;
    voice.fLevel = 0.0f;
  } else {
    voice.fState = TSamplerVoice::kSustain;
    voice.fLevel = 1.0f;
  }
  voice.fInTail = false;
  voice.fFade = 1.0f;
  // The fade lasts a percentage of the part before the tail end, plus what the event has left
  // after it. With stretch 40, start 0, tail end 49600 and end 50000, that is 49600 * 41 / 100 +
  // 400 = 20736 frames.
  const int32_t stretch = envelope ? GetEnvelopeStretch() + 1 : 1;
  const int32_t fadeFrames =
      NSCorvane::MulDiv(event.fTailEnd - event.fStart, stretch, 100) + (event.fEnd - event.fTailEnd);
  voice.fFadeStep = fadeFrames > 1 ? 1.0f / static_cast<float>(fadeFrames) : 1.0f;
  voice.fLoopStart = event.fTailStart;
  voice.fLoopEnd = event.fTailEnd;
  voice.fDirection = TSamplerVoice::kForward;
  voice.fTailGain = 1.0f;
  const int32_t tailFrames = event.fTailEnd - event.fTailStart;
  // Evens out the level between the two ends of the loop. With a tail level of 0.5, the weight
  // falls from 1 at the tail end to about 0.5 at the louder tail start, then climbs again on the
  // way forward. A tail level above 1 makes the step negative and reverses this.
  voice.fTailGainStep = tailFrames > 0 ? (1.0f - event.fTailLevel) / static_cast<float>(tailFrames) : 0.0f;
  // State 1 is the rising envelope and 2 the falling one. This is set up even with the compressor
  // off, because it can be switched on while the voice sounds.
  if (GetCompressorAttack() > 0) {
    voice.fCompressorState = 1;
    voice.fCompressorEnvelope = 0.0f;
  } else {
    voice.fCompressorState = 2;
    voice.fCompressorEnvelope = 1.0f;
  }
  const float compressorGain = ComputeCompressorGain(voice);
  // Starting at the gain already computed saves the first block a slide up from zero; with an
  // attack, the level of 0 makes this gain 0 too.
  voice.fGain = ComputeVoiceGain(voice, compressorGain);
  return compressorGain;
}

void CSniporaSampler::StartSliceVoice(const TSliceEvent& event) {
  // The slot is taken before the event is checked, so an empty event still releases the earlier
  // voices and leaves a last voice that reports itself finished.
  TSamplerVoice& voice = TakeNextVoice();
  if (event.fEnd <= event.fStart) {
    // An empty event has nothing to play and no tail to loop over.
    voice = TSamplerVoice();
    return;
  }
  RecordCompressorGain(InitSliceVoice(voice, event));
}

void CSniporaSampler::StartEventVoice(const TSliceEvent& event) {
  TSamplerVoice& voice = TakeNextVoice();
  voice = TSamplerVoice();
  if (event.fEnd <= event.fStart) return;
  InitVoice(voice, TSamplerVoice::kKindPlain, event.fStart);
  voice.fDirection = TSamplerVoice::kPlayOnce;
  voice.fLoopStart = event.fStart;
  voice.fLoopEnd = event.fEnd;
  voice.fState = TSamplerVoice::kSustain;
  voice.fLevel = 1.0f;
  // Plain voices ignore the gain, envelope, compressor and pitch settings.
  voice.fGain = kPlainGain;
}

void CSniporaSampler::ReadLoopRange(int32_t position, int32_t& loopStart, int32_t& loopEnd) const {
  const int32_t frameCount = fWaveSample ? fWaveSample->GetFrameCount() : 0;
  const auto sampleStart = fWaveSample ? static_cast<int64_t>(fWaveSample->GetLoopStart()) : 0;
  const auto sampleEnd = fWaveSample ? static_cast<int64_t>(fWaveSample->GetLoopEnd()) : 0;
  // An empty or inverted loop would never be reached again; play the whole
  // sample round instead.
  if (position < sampleEnd && sampleStart < sampleEnd && sampleEnd <= frameCount) {
    loopStart = static_cast<int32_t>(sampleStart);
    loopEnd = static_cast<int32_t>(sampleEnd);
  } else {
    loopStart = 0;
    loopEnd = frameCount;
  }
}

void CSniporaSampler::StartLoopingVoice(int32_t frame) {
  TSamplerVoice& voice = TakeNextVoice();
  voice = TSamplerVoice();
  if (!fWaveSample || fWaveSample->GetFrameCount() <= 0) return;
  InitVoice(voice, TSamplerVoice::kKindPlain, frame);
  voice.fDirection = TSamplerVoice::kLoop;
  ReadLoopRange(frame, voice.fLoopStart, voice.fLoopEnd);
  voice.fState = TSamplerVoice::kSustain;
  voice.fLevel = 1.0f;
  voice.fGain = kPlainGain;
}

void CSniporaSampler::ReleaseAllVoices() {
  // A silent voice has to stay silent: marking it as released would make Render process it again.
  for (TSamplerVoice& voice : fVoices)
    if (voice.fState != TSamplerVoice::kSilent) voice.fState = TSamplerVoice::kRelease;
}

void CSniporaSampler::SilenceAllVoices() {
  // Cuts the sound at once, without the decay that a released voice goes through.
  for (TSamplerVoice& voice : fVoices) voice = TSamplerVoice();
}

void CSniporaSampler::StopLooping() {
  // The kind has to be tested as well, since kLoop and kTailForward share the value 1 and a slice
  // voice in its tail would match. A stopped loop keeps the range it read last, plays to that end
  // and falls silent.
  for (TSamplerVoice& voice : fVoices)
    if (voice.fKind == TSamplerVoice::kKindPlain && voice.fDirection == TSamplerVoice::kLoop)
      voice.fDirection = TSamplerVoice::kPlayOnce;
}

bool CSniporaSampler::IsLastVoiceFinished() const {
  return fVoices[fLastVoice].fState == TSamplerVoice::kSilent;
}

bool CSniporaSampler::IsLastVoiceInTail() const {
  const TSamplerVoice& voice = fVoices[fLastVoice];
  return voice.fState != TSamplerVoice::kSilent && voice.fInTail;
}

int32_t CSniporaSampler::GetLastVoicePosition() const { return fVoices[fLastVoice].fPosition; }

int32_t CSniporaSampler::ComputeSliceStep(const TSamplerVoice& voice) const {
  const int32_t index =
      std::clamp<int32_t>(GetPitch() + CDSPTables::kPitchZeroIndex, 0, CDSPTables::kPitchTableSize - 1);
  // In this 14-bit format 16384 means one sample frame per output frame. A 44100 Hz sample at
  // 48000 Hz output turns that into 15052.
  return LimitStep(static_cast<float>(fPitchTable[index]) * voice.fStepRatio);
}

void CSniporaSampler::Render(const TBlock& block) {
  // Frames cached by an earlier call may belong to a sample that has since been changed or
  // replaced, so each block starts with an empty cache.
  fCacheCount = 0;
  std::fill(block.fLeft, block.fLeft + kBlockFrames, 0.0f);
  std::fill(block.fRight, block.fRight + kBlockFrames, 0.0f);
  for (TSamplerVoice& voice : fVoices) {
    if (voice.fState == TSamplerVoice::kSilent) continue;
    if (voice.fKind == TSamplerVoice::kKindSlice)
      RenderSliceVoice(voice, block);
    else if (voice.fKind == TSamplerVoice::kKindPlain)
      RenderPlainVoice(voice, block);
  }
}

void CSniporaSampler::RenderSliceVoice(TSamplerVoice& voice, const TBlock& block) {
  // The attack is left out of this test because it begins at level 0 and would be silenced before
  // it was heard.
  if ((voice.fState == TSamplerVoice::kSustain || voice.fState == TSamplerVoice::kRelease) &&
      voice.fLevel * voice.fFade < kSilenceLevel) {
    voice.fState = TSamplerVoice::kSilent;
    return;
  }
  const int32_t step = ComputeSliceStep(voice);

  // The envelope climbs by a fixed amount per block until it passes 1, then shrinks by a factor
  // per block for the rest of the voice.
  if (voice.fCompressorState == 1)
    voice.fCompressorEnvelope += fRateTable[TableIndex(GetCompressorAttack())];
  else
    voice.fCompressorEnvelope *= fDecayTable[TableIndex(GetCompressorRelease())];
  if (voice.fCompressorEnvelope > 1.0f) {
    voice.fCompressorEnvelope = 1.0f;
    voice.fCompressorState = 2;
  }

  const bool envelope = IsEnvelopeEnabled();
  const int32_t attackIndex = envelope ? TableIndex(GetEnvelopeAttack()) : 0;
  const int32_t decayIndex = envelope ? TableIndex(GetEnvelopeDecay()) : CDSPTables::kTableSize - 1;
  float ramp = 0.0f;
  switch (voice.fState) {
    case TSamplerVoice::kAttack:
      voice.fLevel += fRateTable[attackIndex];
      // The table holds the rise per block, so one frame gets a 64th of it.
      ramp = fRateTable[attackIndex] * 0.015625f;
      break;
    case TSamplerVoice::kSustain: voice.fLevel *= fDecayTable[decayIndex]; break;
    // A released voice decays by the first table entry whatever the envelope settings are, as
    // released plain voices do.
    default: voice.fLevel *= fDecayTable[0]; break;
  }
  if (voice.fLevel > 1.0f) {
    voice.fLevel = 1.0f;
    voice.fState = TSamplerVoice::kSustain;
  }

  const float compressorGain = ComputeCompressorGain(voice);
  RecordCompressorGain(compressorGain);
  const float target = ComputeVoiceGain(voice, compressorGain);
  float slope = (target - voice.fGain) * 0.015625f;
  // The ramp is kept only where it is steeper than the slope to the target. With gain 1000, the
  // compressor off and a rise of 0.25 per block, the ramp is 0.0039 per frame against a slope of
  // 0.0033, so the target is reached at the 54th frame and held.
  if (!(ramp > slope)) ramp = 0.0f;

  const bool stereo = fWaveSample && fWaveSample->IsStereo();
  // The cursor is worked on in local copies, because the look-ahead moves it beyond the point
  // where the next block has to resume.
  int32_t position = voice.fPosition;
  uint32_t direction = voice.fDirection;
  float fade = voice.fFade;
  float tailGain = voice.fTailGain;
  bool inTail = voice.fInTail;
  auto readFrame = [&](int32_t k) {
    LoadScratchFrame(k, position, fade * tailGain, stereo);
    // The fade counts source frames, not output frames, so a higher pitch also fades sooner. Its
    // floor keeps the weight above zero.
    if (inTail) {
      fade = std::max(1e-6f, fade - voice.fFadeStep);
      if (direction == TSamplerVoice::kTailForward)
        tailGain += voice.fTailGainStep;
      else if (direction == TSamplerVoice::kTailBackward)
        tailGain -= voice.fTailGainStep;
    }
    if (direction == TSamplerVoice::kTailBackward) {
      --position;
      direction = voice.fLoopStart < position ? TSamplerVoice::kTailBackward : TSamplerVoice::kTailForward;
    } else {
      ++position;
      if (position >= voice.fLoopEnd) {
        inTail = true;
        // The turn at the top repeats its frame, while the one at the bottom does not. A tail from
        // 10 to 13 is read as 10 11 12 12 11 10 11 12 12.
        position = voice.fLoopEnd - 1;
        direction = voice.fLoopStart < position ? TSamplerVoice::kTailBackward : TSamplerVoice::kTailForward;
      }
    }
  };
  auto commit = [&] {
    voice.fPosition = position;
    voice.fDirection = direction;
    voice.fFade = fade;
    voice.fTailGain = tailGain;
    voice.fInTail = inTail;
  };
  MixVoice(voice, block, step, readFrame, commit, target, ramp, slope);
}

void CSniporaSampler::RenderPlainVoice(TSamplerVoice& voice, const TBlock& block) {
  if (voice.fState == TSamplerVoice::kRelease) {
    if (voice.fLevel < kSilenceLevel) {
      voice.fState = TSamplerVoice::kSilent;
      return;
    }
    voice.fLevel *= fDecayTable[0];
  }
  const int32_t step =
      LimitStep(static_cast<float>(fPitchTable[CDSPTables::kPitchZeroIndex]) * voice.fStepRatio);
  const float slope = (kPlainGain * voice.fLevel - voice.fGain) * 0.015625f;
  const bool looping = voice.fDirection == TSamplerVoice::kLoop;
  // Reading the range again for each block lets a sounding loop follow loop points that are moved
  // meanwhile.
  if (looping) ReadLoopRange(voice.fPosition, voice.fLoopStart, voice.fLoopEnd);

  const bool stereo = fWaveSample && fWaveSample->IsStereo();
  int32_t position = voice.fPosition;
  uint32_t state = voice.fState;
  auto readFrame = [&](int32_t k) {
    // Past the end of a voice that plays once, scratch is filled with zeros, so the interpolation
    // does not pick up frames left by another voice.
    if (state == TSamplerVoice::kSilent) {
      fScratchLeft[k] = fScratchRight[k] = 0.0f;
      return;
    }
    LoadScratchFrame(k, position, 1.0f, stereo);
    ++position;
    if (position >= voice.fLoopEnd) {
      if (looping)
        position = voice.fLoopStart;
      else
        state = TSamplerVoice::kSilent;
    }
  };
  auto commit = [&] {
    voice.fPosition = position;
    // Only an end reached within the block itself silences the voice; one met during the
    // look-ahead is dropped, and the next block meets it again.
    voice.fState = state;
  };
  // A plain voice has no attack: its gain only follows the slope.
  MixVoice(voice, block, step, readFrame, commit, 0.0f, 0.0f, slope);
}

template <typename TReadFrame, typename TCommit>
void CSniporaSampler::MixVoice(TSamplerVoice& voice, const TBlock& block, int32_t step, TReadFrame readFrame,
                               TCommit commit, float target, float ramp, float slope) {
  // Counts the source frames used up in 14-bit fixed point and carries the remainder over. From
  // phase 0 a step of 15052 gives 963328, which is 58 whole frames and a phase of 13056 for the
  // next block.
  const int32_t total = step * kBlockFrames + voice.fPhase;
  const int32_t n = total >> 14;
  const int32_t phaseAtStart = voice.fPhase;
  for (int32_t k = 0; k < n; ++k) readFrame(k);
  // The commit has to stand between the two loops: any later, and the voice would skip the
  // look-ahead frames.
  commit();
  // The interpolation reads past the block's last frame; those frames are
  // read again by the next block.
  for (int32_t k = n; k < n + kReadAhead; ++k) readFrame(k);
  voice.fPhase = total & 0x3fff;

  float gain = voice.fGain;
  for (int k = 0; k < kBlockFrames; ++k) {
    AddInterpolatedFrame(block, k, phaseAtStart + k * step, gain);
    if (ramp > 0.0f && ramp > slope) {
      gain += ramp;
      if (gain >= target) {
        gain = target;
        ramp = slope = 0.0f;
      }
    } else
      gain += slope;
  }
  voice.fGain = gain;
}

void CSniporaSampler::LoadScratchFrame(int32_t k, int32_t position, float weight, bool stereo) {
  // One unsigned comparison covers both sides of the run, since a position below it wraps to a
  // huge number. An empty cache fails for each position.
  if (static_cast<uint32_t>(position) - static_cast<uint32_t>(fCacheFirst) >=
      static_cast<uint32_t>(fCacheCount))
    FillFrameCache(position, stereo);
  const int32_t at = position - fCacheFirst;
  const float l = fCacheLeft[at];
  fScratchLeft[k] = l * weight;
  fScratchRight[k] = (stereo ? fCacheRight[at] : l) * weight;
}

void CSniporaSampler::FillFrameCache(int32_t position, bool stereo) {
  const int32_t frames = fWaveSample ? fWaveSample->GetFrameCount() : 0;
  if (position < 0 || position >= frames) {
    // Outside the sample is silence, a frame at a time.
    fCacheFirst = position;
    fCacheCount = 1;
    fCacheLeft[0] = fCacheRight[0] = 0.0f;
    return;
  }
  // A read just below the run goes backwards (a tail played in reverse), so
  // the new run ends at it; any other starts there.
  int32_t first = position;
  // Backward reads thus also get a full run: with the cache starting at 1000, a read of 999 loads
  // 872 to 999. The count is tested because an emptied cache keeps its old first frame.
  if (fCacheCount > 0 && position == fCacheFirst - 1) first = std::max(0, position - (kFrameCacheSize - 1));
  const int32_t count = std::min(kFrameCacheSize, frames - first);
  fWaveSample->GetFloatFrames(first, count, fCacheLeft, 1);
  if (stereo) fWaveSample->GetFloatFrames(first, count, fCacheRight, 2);
  fCacheFirst = first;
  fCacheCount = count;
}

// Scratch index 0 holds the frame at the voice position at block start, so
// the point read at f lies two frames past it plus the fraction.
void CSniporaSampler::AddInterpolatedFrame(const TBlock& block, int k, int32_t f, float gain) const {
  const int32_t i = f >> 14;
  // The top eight bits of the fraction pick the weight column: f = 20000 gives frame 1 and column
  // 56.
  const int32_t p = (f >> 6) & 0xff;
  const float* sl = fScratchLeft.get() + i;
  const float* sr = fScratchRight.get() + i;
  float outLeft = 0.0f;
  float outRight = 0.0f;
  for (int t = 0; t < 6; ++t) {
    // The table holds six rows of 256 weights, applied in reverse order to the six frames.
    const float w = fInterpolationTable[p + 256 * (5 - t)];
    outLeft += w * sl[t];
    outRight += w * sr[t];
  }
  block.fLeft[k] += outLeft * gain;
  block.fRight[k] += outRight * gain;
}

float CSniporaSampler::ReadAndResetMaxCompressorGain() {
  // Waiting is acceptable here, as the rendering side only tries this lock. The reset to 1 starts
  // a new measuring span.
  NSCorvane::CMutexLock lock(fMeterMutex);
  return std::exchange(fMaxCompressorGain, 1.0f);
}

float CSniporaSampler::ReadAndResetMinCompressorGain() {
  NSCorvane::CMutexLock lock(fMeterMutex);
  return std::exchange(fMinCompressorGain, 1.0f);
}

int32_t CSniporaSampler::EstimateSliceVoiceLength(const TSliceEvent& event) const {
  if (event.fEnd <= event.fStart) return 1;
  TSamplerVoice voice;
  InitSliceVoice(voice, event);
  const int32_t step = ComputeSliceStep(voice);
  // Dividing the fade by its step gives back its length in frames, and the divisor turns source
  // frames into output frames. An event with 49600 frames up to its tail end and a fade of 20736
  // lasts 70336 frames at step 16384, and half that at 32768.
  float length =
      (voice.fFade / voice.fFadeStep + static_cast<float>(std::max(0, event.fTailEnd - event.fStart))) /
      (static_cast<float>(step) * 6.103515625e-05f);
  if (IsEnvelopeEnabled()) {
    const float attack =
        voice.fState == TSamplerVoice::kAttack ? 64.0f / fRateTable[TableIndex(GetEnvelopeAttack())] : 0.0f;
    const int32_t decay = GetEnvelopeDecay();
    if (decay <= 1022) {
      // Solves for the number of blocks after which repeated decay reaches the silence level: a
      // factor of 0.99 needs about 963 blocks, or some 61,600 frames. A factor of exactly 1 gives
      // an infinite result, which is ignored.
      const float decayFrames = std::log(kSilenceLevel) / std::log(fDecayTable[TableIndex(decay)]) * 64.0f;
      if (std::isfinite(decayFrames)) length = std::min(length, attack + decayFrames);
    }
  }
  if (!(length >= 1.0f)) return 1;
  // 2147483520 is the largest float below 2 to the 31st, so anything that could overflow the cast
  // is capped first.
  if (length >= 2147483520.0f) return 2147483647;
  return static_cast<int32_t>(length);
}
