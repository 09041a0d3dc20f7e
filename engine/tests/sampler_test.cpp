/*
 * Plays synthetic samples through the sampler offline and compares the rendered frames with values
 * worked out by hand: levels, positions, times and voice states. A typical test builds a sample,
 * hands its raw pointer to a sampler, sets parameters, starts a voice and then pulls blocks
 * through Render. Voice state lives in the sampler between renders, so a test can start, render,
 * release and render again. The sample is declared before the sampler that reads it, so it is
 * destroyed after it. Time moves in blocks of 64 frames, and several limits and tolerances are
 * multiples of that.
 */
#include "engine/DSPTables.h"
#include "engine/SniporaSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = CSniporaSampler::kBlockFrames;
// A voice without envelope or compressor still applies this gain, so expected levels are the
// sample value times it.
constexpr float kUnity = CSniporaSampler::kPlainGain;

// The right channel holds the left times -0.5, so swapped or duplicated channels show up as wrong
// values. The caller keeps ownership; samplers get the bare pointer.
std::unique_ptr<CABCWaveSample> MakeSample(int32_t frames, bool stereo, float (*fill)(int32_t),
                                           uint32_t rate = 44100) {
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(rate, frames, stereo, 24));
  for (int32_t i = 0; i < frames; ++i) {
    sample->SetFloatFrame(i, fill(i), 1);
    if (stereo) sample->SetFloatFrame(i, -0.5f * fill(i), 2);
  }
  return sample;
}

// A constant input makes the output a direct reading of the gain.
float Dc(int32_t) { return 0.5f; }
// One period is exactly 100 frames at 44100 Hz.
float Sine441(int32_t i) { return 0.8f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * i / 44100.0)); }
// 37 shares no factor with 1000, so values repeat only after 1000 frames and neighbours differ by
// at least 0.037. Reading one frame off misses by far more than the 2e-6 tolerance.
float Ramp(int32_t i) { return static_cast<float>((i * 37) % 1000) / 1000.0f - 0.5f; }

struct TRendered {
  std::vector<float> left, right;
};

// Each call carries on where the last one left the voices: index 0 is the first frame of this
// call, not of the voice.
TRendered RenderBlocks(CSniporaSampler& sampler, int blocks) {
  TRendered out;
  out.left.resize(static_cast<size_t>(blocks) * kBlock);
  out.right.resize(out.left.size());
  for (int b = 0; b < blocks; ++b)
    sampler.Render({out.left.data() + b * kBlock, out.right.data() + b * kBlock});
  return out;
}

// Start and end are set first because the tail is derived from them.
TSliceEvent MakeEvent(const CABCWaveSample& sample, int32_t start, int32_t end) {
  TSliceEvent event;
  event.fStart = start;
  event.fEnd = end;
  TSliceEvent::ComputeTail(event, sample);
  return event;
}

void PlainSettings(CSniporaSampler& sampler) {
  sampler.SetEnvelopeEnabled(false);
  sampler.SetCompressorEnabled(false);
}

TEST(SniporaSampler, PlainVoicePlaysTheSampleExactlyAtEqualRates) {
  auto sample = MakeSample(4000, true, Ramp);
  CSniporaSampler sampler(sample.get(), 44100);
  TSliceEvent event;
  event.fStart = 100;
  event.fEnd = 1100;
  sampler.StartEventVoice(event);
  const TRendered out = RenderBlocks(sampler, 20);
  // The interpolator's centre tap sits two frames past the read position.
  for (int32_t k = 0; k + 2 < 1000; ++k) {
    ASSERT_NEAR(out.left[k], kUnity * sample->GetFloatFrame(102 + k, 1), 2e-6) << k;
    ASSERT_NEAR(out.right[k], kUnity * sample->GetFloatFrame(102 + k, 2), 2e-6) << k;
  }
  // It stops at the event's end: the block after it is exactly silent.
  EXPECT_TRUE(sampler.IsLastVoiceFinished());
  // The 1000 frames end inside the sixteenth block, frames 960 to 1023, so silence is checked from
  // 1024.
  for (size_t k = 1024; k < out.left.size(); ++k) ASSERT_EQ(out.left[k], 0.0f) << k;
}

TEST(SniporaSampler, PitchUpAnOctaveDoublesTheFrequency) {
  auto sample = MakeSample(44100, false, Sine441);
  CSniporaSampler sampler(sample.get(), 44100);
  PlainSettings(sampler);
  // Pitch is in cents: 1200 is a factor of 2.
  sampler.SetPitch(1200);
  sampler.StartSliceVoice(MakeEvent(*sample, 0, 44100));
  const TRendered out = RenderBlocks(sampler, 64);
  // Step 2.0 with phase 0: every output frame is an exact source frame.
  for (int32_t k = 0; k < 64 * kBlock; ++k)
    ASSERT_NEAR(out.left[k], kUnity * sample->GetFloatFrame(2 * k + 2, 1), 2e-6) << k;
  int crossings = 0;
  // Each period changes sign twice, so the expected count is 163 after integer division.
  for (size_t k = 1; k < out.left.size(); ++k) crossings += (out.left[k - 1] < 0) != (out.left[k] < 0);
  // 4096 output frames at 882 Hz hold 81.9 periods.
  EXPECT_NEAR(crossings, 2 * 4096 * 882 / 44100, 2);
  EXPECT_EQ(out.right, out.left);  // a mono sample feeds both sides
}

TEST(SniporaSampler, StepIsLimitedToWhatOneBlockCanRead) {
  auto sample = MakeSample(200000, false, Dc, 1000000);
  CSniporaSampler sampler(sample.get(), 11025);
  PlainSettings(sampler);
  // The rates alone ask for 1000000 / 11025 = 90.7 source frames per output frame, and two octaves
  // up make that about 363. The step is held at 64, so one block advances 64 * 64 = 4096 frames.
  sampler.SetPitch(2400);
  sampler.StartSliceVoice(MakeEvent(*sample, 0, 200000));
  RenderBlocks(sampler, 1);
  EXPECT_EQ(sampler.GetLastVoicePosition(), 64 * 64);

  auto even = MakeSample(100000, false, Dc);
  CSniporaSampler equal(even.get(), 44100);
  PlainSettings(equal);
  equal.SetPitch(2400);
  equal.StartSliceVoice(MakeEvent(*even, 0, 100000));
  RenderBlocks(equal, 1);
  EXPECT_EQ(equal.GetLastVoicePosition(), 4 * 64);  // step 65536 = 4.0
}

TEST(SniporaSampler, ReleaseFadesOutOverExactlyOneBlock) {
  auto sample = MakeSample(20000, false, Dc);
  CSniporaSampler sampler(sample.get(), 44100);
  PlainSettings(sampler);
  sampler.StartSliceVoice(MakeEvent(*sample, 0, 20000));
  const TRendered steady = RenderBlocks(sampler, 4);
  const float level = 0.5f * kUnity;
  EXPECT_NEAR(steady.left.back(), level, 1e-5);
  sampler.ReleaseAllVoices();
  const TRendered release = RenderBlocks(sampler, 2);
  // The fade starts at full level on frame 0 and is down to 1/64 of it on frame 63.
  for (int k = 0; k < kBlock; ++k) ASSERT_NEAR(release.left[k], level * (1.0f - k / 64.0f), 1e-4) << k;
  for (int k = kBlock; k < 2 * kBlock; ++k) ASSERT_EQ(release.left[k], 0.0f) << k;
  EXPECT_TRUE(sampler.IsLastVoiceFinished());
}

// Milliseconds from the voice start to the first frame where pred holds.
template <typename TPred>
double FirstTimeMs(const TRendered& out, TPred pred) {
  // The index is a time since the voice start only if rendering began right after the start, at an
  // output rate of 44100.
  for (size_t k = 0; k < out.left.size(); ++k)
    if (pred(out.left[k])) return 1000.0 * static_cast<double>(k) / 44100.0;
  return -1.0;
}

TEST(SniporaSampler, EnvelopeAttackAndDecayTimesMatchTheTables) {
  auto sample = MakeSample(60000, false, Dc);
  CDSPTables tables(44100);
  const double blockMs = 64000.0 / 44100.0;
  const float full = 0.5f * kUnity;
  for (int16_t attack : {300, 400, 500}) {
    // A fresh sampler for each value keeps the previous voice out of the measurement.
    CSniporaSampler sampler(sample.get(), 44100);
    sampler.SetEnvelopeAttack(attack);
    sampler.SetEnvelopeDecay(1023);
    sampler.StartSliceVoice(MakeEvent(*sample, 0, 60000));
    const TRendered out = RenderBlocks(sampler, 600);
    const double reached = FirstTimeMs(out, [&](float v) { return v >= full * 0.999f; });
    EXPECT_NEAR(reached, tables.GetEnvelopeTimeMs(attack), 1.5 * blockMs) << attack;
  }
  for (int16_t decay : {200, 300, 400}) {
    CSniporaSampler sampler(sample.get(), 44100);
    // The search takes the first frame at or below a quarter, so a voice rising slowly from
    // silence would match at frame 0. Attack 0 keeps the rise out of the decay time.
    sampler.SetEnvelopeAttack(0);
    sampler.SetEnvelopeDecay(decay);
    sampler.StartSliceVoice(MakeEvent(*sample, 0, 60000));
    const TRendered out = RenderBlocks(sampler, 600);
    // The table time for decay is the time to fall to a quarter of full level, not to silence.
    const double quarter = FirstTimeMs(out, [&](float v) { return v <= full * 0.25f; });
    EXPECT_NEAR(quarter, tables.GetEnvelopeTimeMs(decay), 1.5 * blockMs) << decay;
  }
}

TEST(SniporaSampler, CompressorAtZeroThresholdAndRatioScalesBy1Over1001) {
  auto sample = MakeSample(20000, false, Dc);
  CSniporaSampler sampler(sample.get(), 44100);
  sampler.SetEnvelopeEnabled(false);
  sampler.SetCompressorEnabled(true);
  sampler.SetCompressorThreshold(0);
  sampler.SetCompressorRatio(0);
  sampler.StartSliceVoice(MakeEvent(*sample, 0, 20000));
  const TRendered out = RenderBlocks(sampler, 4);
  EXPECT_NEAR(out.left.back(), 0.5f * kUnity / 1.001f, 1e-6);
  EXPECT_FLOAT_EQ(sampler.ReadAndResetMinCompressorGain(), 1.0f / 1.001f);
  // Reading puts the held minimum back to 1, and nothing is rendered in between. The maximum also
  // reads 1, although the applied gain was about 0.999.
  EXPECT_FLOAT_EQ(sampler.ReadAndResetMinCompressorGain(), 1.0f);
  EXPECT_FLOAT_EQ(sampler.ReadAndResetMaxCompressorGain(), 1.0f);
}

TEST(SniporaSampler, VoiceSlotsRotateAndEveryStartReleasesTheOthers) {
  auto sample = MakeSample(20000, false, Dc);
  CSniporaSampler sampler(sample.get(), 44100);
  const TSliceEvent event = MakeEvent(*sample, 0, 20000);
  // No block is rendered between the starts, so the replaced voices are still waiting to fade and
  // show kRelease, not kSilent.
  for (int i = 0; i < 9; ++i) sampler.StartSliceVoice(event);
  EXPECT_EQ(sampler.GetLastVoice(), 1);
  for (int v = 0; v < CSniporaSampler::kVoiceCount; ++v)
    EXPECT_EQ(sampler.GetVoice(v).fState, v == 1 ? TSamplerVoice::kAttack : TSamplerVoice::kRelease) << v;
  RenderBlocks(sampler, 2);
  for (int v = 0; v < CSniporaSampler::kVoiceCount; ++v)
    EXPECT_EQ(sampler.GetVoice(v).fState == TSamplerVoice::kSilent, v != 1) << v;
}

TEST(SniporaSampler, ShortEventLoopsWholeAsItsTailAndFadesOut) {
  auto sample = MakeSample(20000, false, Dc);
  CSniporaSampler sampler(sample.get(), 44100);
  PlainSettings(sampler);
  const TSliceEvent event = MakeEvent(*sample, 1000, 1000 + 1199);  // < 3 * 400
  EXPECT_EQ(event.fTailStart, 1000);
  EXPECT_EQ(event.fTailEnd, 1000 + 1199);
  EXPECT_EQ(event.fTailLevel, 1.0f);
  sampler.StartSliceVoice(event);
  // One pass through 1199 frames takes under 19 blocks. The cap of 200 leaves room for the looping
  // fade and stops the test from hanging if the voice never ends.
  for (int b = 0; b < 200 && !sampler.IsLastVoiceFinished(); ++b) {
    RenderBlocks(sampler, 1);
    const int32_t position = sampler.GetLastVoicePosition();
    ASSERT_GE(position, event.fTailStart);
    ASSERT_LT(position, event.fTailEnd);
  }
  EXPECT_TRUE(sampler.IsLastVoiceFinished());
}

TEST(SniporaSampler, EmptyEventsAndLoopsNeverRunForever) {
  auto sample = MakeSample(1000, false, Dc);
  CSniporaSampler sampler(sample.get(), 44100);
  TSliceEvent empty;
  // The event sits at 1000, one past the sample's last frame, so reading even one frame there
  // would be out of range.
  empty.fStart = empty.fEnd = empty.fTailStart = empty.fTailEnd = 1000;
  TSliceEvent::ComputeTail(empty, *sample);
  // An empty event is estimated at one frame, not zero.
  EXPECT_EQ(sampler.EstimateSliceVoiceLength(empty), 1);
  sampler.StartSliceVoice(empty);
  EXPECT_TRUE(sampler.IsLastVoiceFinished());
  sampler.StartEventVoice(empty);
  EXPECT_TRUE(sampler.IsLastVoiceFinished());
  const TRendered out = RenderBlocks(sampler, 2);
  for (float v : out.left) ASSERT_EQ(v, 0.0f);

  // A one-frame event: its tail fades to nothing within two blocks.
  TSliceEvent single = MakeEvent(*sample, 10, 11);
  sampler.StartSliceVoice(single);
  RenderBlocks(sampler, 2);
  EXPECT_TRUE(sampler.IsLastVoiceFinished());

  // A loop whose start equals its end: the voice loops the whole sample and
  // never leaves it.
  sample->SetLoop(2, 500, 500);
  sampler.StartLoopingVoice(100);
  // 100 blocks are 6400 frames, so from frame 100 the voice passes the sample's end six times.
  for (int b = 0; b < 100; ++b) {
    RenderBlocks(sampler, 1);
    ASSERT_GE(sampler.GetLastVoicePosition(), 0);
    ASSERT_LT(sampler.GetLastVoicePosition(), 1000);
  }
  EXPECT_FALSE(sampler.IsLastVoiceFinished());
  sampler.StopLooping();
  // 20 blocks are 1280 frames, more than the whole sample, so the voice can reach the end from any
  // position.
  RenderBlocks(sampler, 20);
  EXPECT_TRUE(sampler.IsLastVoiceFinished());
}

TEST(SniporaSampler, LengthEstimateCoversTheRenderedVoice) {
  auto sample = MakeSample(30000, false, Dc);
  CSniporaSampler sampler(sample.get(), 44100);
  sampler.SetEnvelopeDecay(300);
  const TSliceEvent event = MakeEvent(*sample, 0, 30000);
  const int32_t estimate = sampler.EstimateSliceVoiceLength(event);
  sampler.StartSliceVoice(event);
  int32_t blocks = 0;
  while (!sampler.IsLastVoiceFinished() && blocks < 10000) {
    RenderBlocks(sampler, 1);
    ++blocks;
  }
  // The estimate is the attack plus the time the decay takes to reach the
  // silence level; the voice runs whole blocks and is dropped at the start
  // of the first block after that.
  EXPECT_NEAR(blocks * 64, estimate, 3 * 64);
}

TEST(SniporaSampler, CopyKeepsParametersButNotVoices) {
  auto sample = MakeSample(20000, false, Dc);
  // 48000 differs from the sample's 44100, so the copy's rate must come from the source sampler
  // and not from the sample.
  CSniporaSampler sampler(sample.get(), 48000);
  sampler.SetPitch(-300);
  sampler.SetGain(2000);
  sampler.SetCompressorRelease(12);
  sampler.StartSliceVoice(MakeEvent(*sample, 0, 20000));
  CSniporaSampler copy(sampler);
  EXPECT_EQ(copy.GetPitch(), -300);
  EXPECT_EQ(copy.GetGain(), 2000);
  EXPECT_EQ(copy.GetCompressorRelease(), 12);
  EXPECT_EQ(copy.GetOutputSampleRate(), 48000);
  // The source has a voice running when it is copied, yet the copy starts out silent.
  EXPECT_TRUE(copy.IsLastVoiceFinished());
}

}  // namespace
