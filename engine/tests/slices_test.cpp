/*
 * Checks how slices get their lengths from sensitivity, state and gate, and how edits and lookups
 * behave. Each test builds a fixture that owns a sample and a sequence set up on it, adds slices
 * by hand, changes a setting and compares results, often the whole list of lengths. The gate tests
 * also need audio: they write frames, build the preview from them, and then set the gate.
 */
#include "engine/SliceSequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The sequence is given a raw pointer to the sample, so the sample is declared first: it is then
// built before the sequence and destroyed after it.
struct TFixture {
  std::unique_ptr<CABCWaveSample> sample;
  CSliceSequence sequence;

  explicit TFixture(int32_t frames, bool stereo = false)
      : sample(CreateWaveSample(44100, frames, stereo, 16)), sequence(sample.get()) {}

  std::vector<int32_t> Lengths() const {
    std::vector<int32_t> lengths;
    for (auto it = sequence.Begin(); it != sequence.End(); ++it) lengths.push_back(it->GetLength());
    return lengths;
  }
};

TEST(SliceSequence, SensitivityGivesThreshold) {
  TFixture f(100);
  // The pairs fit 32767 * (99 - sensitivity) / 99 with the fraction dropped: 50 gives 32767 * 49 /
  // 99 = 16218.
  const std::pair<int32_t, int16_t> cases[] = {{0, 32767}, {1, 32436}, {50, 16218}, {99, 0}};
  for (auto [sensitivity, threshold] : cases) {
    f.sequence.SetSensitivity(sensitivity);
    EXPECT_EQ(f.sequence.GetThreshold(), threshold) << sensitivity;
  }
}

TEST(SliceSequence, ActiveSlicesDependOnThresholdAndState) {
  TFixture f(10000);
  f.sequence.AddSlice(CSlice(0, 100));
  f.sequence.AddSlice(CSlice(1000, 20000));
  f.sequence.AddSlice(CSlice(3000, 1, CSlice::kStateLocked));
  f.sequence.AddSlice(CSlice(6000, 30000, CSlice::kStateHidden));

  f.sequence.SetSensitivity(0);
  // An inactive slice reports length 1. The locked slice is active in spite of its strength of 1,
  // and it runs to the end, 10000 - 3000 = 7000, because the hidden slice at 6000 does not cut it.
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{1, 1, 7000, 1}));
  f.sequence.SetSensitivity(50);
  // The threshold of 16218 admits strength 20000 but not 100, so the second slice now reaches the
  // locked one: 3000 - 1000.
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{1, 2000, 7000, 1}));
  f.sequence.SetSensitivity(99);
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{1000, 2000, 7000, 1}));
  const CSlice& hidden = *(f.sequence.End() - 1);
  EXPECT_FALSE(f.sequence.IsSliceActive(hidden));
  // Strength and state are separate questions: 30000 passes the threshold of 0, yet the hidden
  // state keeps the slice inactive.
  EXPECT_TRUE(f.sequence.IsSliceAboveThreshold(hidden));
}

TEST(SliceSequence, AddSliceMergesAndIgnoresOutsidePositions) {
  TFixture f(100);
  f.sequence.AddSlice(CSlice(50, 10, CSlice::kStateHidden));
  // A second slice at the same position merges into the first, and the greater strength stays.
  f.sequence.AddSlice(CSlice(50, 5, CSlice::kStateHidden));
  EXPECT_EQ(f.sequence.Begin()->GetState(), CSlice::kStateHidden);
  EXPECT_EQ(f.sequence.Begin()->GetStrength(), 10);
  // An automatic slice brings a hidden one back; a locked one then overrides automatic.
  f.sequence.AddSlice(CSlice(50, 20));
  EXPECT_EQ(f.sequence.Begin()->GetState(), CSlice::kStateAutomatic);
  EXPECT_EQ(f.sequence.Begin()->GetStrength(), 20);
  f.sequence.AddSlice(CSlice(50, 1, CSlice::kStateLocked));
  EXPECT_EQ(f.sequence.Begin()->GetState(), CSlice::kStateLocked);
  // Valid positions are 0 to 99, so both 100 and -1 are dropped without an error.
  f.sequence.AddSlice(CSlice(100, 1));
  f.sequence.AddSlice(CSlice(-1, 1));
  f.sequence.AddSlice(CSlice(10, 1));
  ASSERT_EQ(f.sequence.GetSliceCount(), 2);
  EXPECT_EQ(f.sequence.Begin()->GetPosition(), 10);
  f.sequence.RemoveSlice(*f.sequence.Begin());
  EXPECT_EQ(f.sequence.Begin()->GetPosition(), 50);
}

TEST(SliceSequence, Finders) {
  TFixture f(10000);
  for (int32_t position : {100, 2000, 5000}) f.sequence.AddSlice(CSlice(position, 30000));
  const CSlice* slice = nullptr;
  EXPECT_TRUE(f.sequence.FindSliceAt(2000, slice));
  EXPECT_FALSE(f.sequence.FindSliceAt(2001, slice));
  EXPECT_FALSE(f.sequence.FindSliceAt(6000, slice));
  // 1050 lies 950 frames from both 100 and 2000.
  EXPECT_TRUE(f.sequence.FindNearestSlice(1050, slice));
  EXPECT_EQ(slice->GetPosition(), 100);  // tie goes to the first
  // Strength 30000 does not pass at the starting sensitivity, so no slice is active and the
  // boundary search below returns its input unchanged.
  EXPECT_FALSE(f.sequence.FindNearestActiveSlice(1050, slice));
  EXPECT_EQ(f.sequence.FindNearestActiveBoundary(1234, 10000), 1234);
  f.sequence.SetSensitivity(99);
  // The sample's start and end count as boundaries beside the active slices. Here a tie goes to
  // the later one: 50 is equally far from 0 and 100.
  EXPECT_EQ(f.sequence.FindNearestActiveBoundary(49, 10000), 0);
  EXPECT_EQ(f.sequence.FindNearestActiveBoundary(50, 10000), 100);
  EXPECT_EQ(f.sequence.FindNearestActiveBoundary(7501, 10000), 10000);
  EXPECT_EQ(f.sequence.FindNearestActiveBoundary(4000, 10000), 5000);
  int32_t leadIn = -1;
  EXPECT_TRUE(f.sequence.GetShortLeadIn(leadIn));
  EXPECT_EQ(leadIn, 100);
}

// A burst of full-scale noise-like content followed by silence, so the gate
// sees the sound die away at a known block.
void FillBurst(CABCWaveSample& sample, int32_t from, int32_t loudFrames, int16_t level) {
  for (int32_t i = 0; i < loudFrames; ++i)
    sample.Set16BitFrame(from + i, (i & 1) ? level : static_cast<int16_t>(-level), 1);
}

TEST(SliceSequence, GateCutsSlicesWhereTheirSoundHasDied) {
  TFixture f(20000);
  FillBurst(*f.sample, 0, 3000, 16384);
  FillBurst(*f.sample, 10000, 200, 16384);
  f.sample->CreatePreview();
  f.sequence.AddSlice(CSlice(0, 1, CSlice::kStateLocked));
  f.sequence.AddSlice(CSlice(10000, 1, CSlice::kStateLocked));

  f.sequence.SetGate(0);
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{10000, 10000}));
  // Level 1.0: every slice ends after its first window.
  f.sequence.SetGate(999);
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{1024, 1024}));
  // Level 0.002^(1 - 500/999) ~ 0.04486. The first slice holds level 0.5
  // through window 16 (the envelope alternates between 0.5 and 0.45 and
  // ends it at 0.5); 23 quiet windows of x0.9 bring it below the level.
  // The short burst leaves the envelope at 0.9 after the first window, and 29
  // quiet windows follow.
  f.sequence.SetGate(500);
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{1024 + 128 * (15 + 23), 1024 + 128 * 29}));
}

// Both channels loud with one sign: their summed extremes pass full scale,
// which must not lift the envelope above it.
TEST(SliceSequence, GateOnLoudStereoStaysWithinFullScale) {
  TFixture f(8000, true);
  for (int32_t i = 0; i < 4000; ++i) {
    const int16_t v = (i & 1) ? 20000 : -20000;
    f.sample->Set16BitFrame(2000 + i, v, 1);
    f.sample->Set16BitFrame(2000 + i, v, 2);
  }
  f.sample->CreatePreview();
  f.sequence.AddSlice(CSlice(0, 1, CSlice::kStateLocked));
  f.sequence.AddSlice(CSlice(2000, 1, CSlice::kStateLocked));
  // The second slice starts on the loud frames. It closes after one window only if the envelope
  // does not exceed the gate level of 1.0.
  f.sequence.SetGate(999);
  EXPECT_EQ(f.Lengths(), (std::vector<int32_t>{1024, 1024}));
}

}  // namespace
