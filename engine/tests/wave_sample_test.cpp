/*
 * Checks sample storage at both depths: conversions on reading and writing, block writes against
 * single-frame writes, previews, cloning, channel merging and the search for a quiet point. Most
 * tests write through one accessor and read through another, so that scaling, rounding and
 * clamping show up as exact integers. Reading as 24-bit values gives both depths a common scale,
 * with a 16-bit value appearing multiplied by 256. Channels are numbered from 1.
 */
#include "engine/WaveSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using TSample = std::unique_ptr<CABCWaveSample>;

// Wraps the raw pointer from the factory at once, so a failing assertion that leaves the test
// early does not leak the sample.
TSample Make(int32_t frames, bool stereo, uint32_t bits) {
  return TSample(CreateWaveSample(44100, frames, stereo, bits));
}

TEST(WaveSample, CreateChoosesClassAndDefaults) {
  // The requested depth picks one of two storage classes: 8 bits are kept as 16, and 32 bits as
  // 24.
  TSample s8 = Make(10, false, 8);
  EXPECT_NE(dynamic_cast<C16BitWaveSample*>(s8.get()), nullptr);
  EXPECT_EQ(s8->GetBitDepth(), 16u);
  TSample s24 = Make(10, true, 32);
  EXPECT_NE(dynamic_cast<C24BitWaveSample*>(s24.get()), nullptr);
  EXPECT_EQ(s24->GetBitDepth(), 24u);
  EXPECT_TRUE(s24->IsStereo());
  // A new sample has a loop range over all its frames, with the end one past the last frame, but
  // does not count as looped.
  EXPECT_EQ(s24->GetLoopMode(), 1u);
  EXPECT_EQ(s24->GetLoopStart(), 0u);
  EXPECT_EQ(s24->GetLoopEnd(), 10u);
  EXPECT_FALSE(s24->IsLoopSet());
  EXPECT_EQ(s24->Get24BitFrame(9, 2), 0);

  // With no frames there is no valid position, so the quiet-point search answers 0 even when asked
  // about 5.
  TSample empty = Make(0, false, 16);
  EXPECT_EQ(empty->GetLoopEnd(), 0u);
  EXPECT_EQ(empty->CreatePreview()->GetPairCount(), 0);
  EXPECT_EQ(empty->FindQuietPointNear(5), 0);
}

TEST(WaveSample, FloatWritesRoundScaleAndClamp) {
  struct TCase {
    uint32_t bits;
    float in;
    int32_t stored24;
  };
  // The scale is the largest positive value, so -1.0 gives -32767 and only input beyond it reaches
  // -32768. Rounding goes to the nearest step with halves away from zero: 0.5 * 32767 = 16383.5 is
  // stored as 16384.
  const TCase cases[] = {
      {16, 1.0f, 32767 << 8}, {16, -1.0f, -32767 * 256}, {16, 2.0f, 32767 << 8}, {16, -2.0f, -32768 * 256},
      {16, 0.5f, 16384 << 8}, {16, -0.25f, -8192 * 256}, {24, 1.0f, 8388607},    {24, -1.0f, -8388607},
      {24, 3.0f, 8388607},    {24, -3.0f, -8388608},
  };
  for (const TCase& c : cases) {
    TSample s = Make(1, false, c.bits);
    s->SetFloatFrame(0, c.in, 1);
    EXPECT_EQ(s->Get24BitFrame(0, 1), c.stored24) << c.bits << " " << c.in;
  }
  TSample s = Make(1, false, 16);
  s->SetFloatFrame(0, 1.0f, 1);
  // Reading divides by 32768 while writing multiplies by 32767, so 1.0 does not come back as 1.0
  // but as 32767 / 32768.
  EXPECT_EQ(s->GetFloatFrame(0, 1), 0.999969482421875f);
}

TEST(WaveSample, IntegerConversionsBetweenDepths) {
  TSample s24 = Make(3, false, 24);
  s24->Set24BitFrame(0, -1, 1);
  s24->Set24BitFrame(1, 0x7fffff, 1);
  s24->Set16BitFrame(2, -2, 1);
  // Narrowing drops the low 8 bits and rounds down, so -1 stays -1; a division cutting toward zero
  // would give 0.
  EXPECT_EQ(s24->Get16BitFrame(0, 1), -1);
  EXPECT_EQ(s24->Get16BitFrame(1, 1), 32767);
  EXPECT_EQ(s24->Get24BitFrame(2, 1), -512);
  // This accessor returns the integer value as a float and does not scale it to 1.0.
  EXPECT_EQ(s24->Get24BitFloatFrame(1, 1), 8388607.0f);

  TSample s16 = Make(2, false, 16);
  s16->Set24BitFrame(0, 0x12345, 1);
  EXPECT_EQ(s16->Get16BitFrame(0, 1), 0x123);
  // The fraction is cut toward zero first, giving -768, and then 8 bits are dropped, giving -3.
  // Rounding to -769 first would end at -4.
  s16->Set24BitFloatFrame(1, -768.9f, 1);
  EXPECT_EQ(s16->Get16BitFrame(1, 1), -3);
  EXPECT_EQ(s16->Get24BitFloatFrame(1, 1), -768.0f);
}

TEST(WaveSample, StereoPairsInterleave) {
  TSample s = Make(2, true, 16);
  const int16_t pairs[] = {1, -1, 2, -2};
  s->Set16BitStereoFrames(0, 2, pairs);
  EXPECT_EQ(s->Get16BitFrame(1, 1), 2);
  EXPECT_EQ(s->Get16BitFrame(1, 2), -2);
  int32_t out[4];
  s->Get24BitStereoFrames(0, 2, out);
  // The output is left, right, left, right: index 1 is the right channel of frame 0, and index 2
  // the left channel of frame 1.
  EXPECT_EQ(out[1], -256);
  EXPECT_EQ(out[2], 512);
}

// Block writes of 24-bit floats take the same values as frame by frame, for
// every run length and the values at and past the ends of the range.
TEST(WaveSample, BlockWritesOf24BitFloatsMatchSingleFrames) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Several values lie at or beyond the limits of a 32-bit integer, where a plain cast from float
  // is undefined, so the conversion has to clamp before it casts.
  std::vector<float> values = {0.0f,          -0.0f,         1.5f,           -1.5f,          255.9f, -256.1f,
                               8388607.0f,    -8388608.0f,   8388608.0f,     -8388609.0f,    1e10f,  -1e10f,
                               2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, nan,    inf,
                               -inf,          12345678.0f,   -9999999.0f};
  // These 19 values bring the list to 40, and each has a fraction to be cut.
  for (int i = 0; i < 19; ++i) values.push_back(static_cast<float>(i * 977 - 9000) * 256.0f + 17.25f);
  const auto frames = static_cast<int32_t>(values.size() / 2);
  for (uint32_t bits : {16u, 24u}) {
    SCOPED_TRACE(bits);
    // Growing the run one frame at a time covers runs of all lengths from empty to 20 stereo
    // frames.
    for (int32_t count = 0; count <= frames; ++count) {
      std::unique_ptr<CABCWaveSample> block(CreateWaveSample(44100, frames + 1, true, bits));
      std::unique_ptr<CABCWaveSample> single(CreateWaveSample(44100, frames + 1, true, bits));
      block->Set24BitFloatStereoFrames(1, count, values.data());
      // The second write overlaps the left channel of the first, so the single-frame sample must
      // repeat both in the same order. The cap at the frame count keeps the run inside the sample.
      block->Set24BitFloatFrames(0, 2 * count <= frames ? 2 * count : frames, values.data(), 1);
      for (int32_t f = 0; f < count; ++f) {
        single->Set24BitFloatFrame(1 + f, values[2 * static_cast<size_t>(f)], 1);
        single->Set24BitFloatFrame(1 + f, values[2 * static_cast<size_t>(f) + 1], 2);
      }
      for (int32_t f = 0; f < (2 * count <= frames ? 2 * count : frames); ++f)
        single->Set24BitFloatFrame(f, values[static_cast<size_t>(f)], 1);
      // All frames are compared, including those outside the written run, so a block write that
      // goes too far is caught too.
      for (int32_t f = 0; f <= frames; ++f)
        for (int32_t channel : {1, 2})
          ASSERT_EQ(block->Get24BitFrame(f, channel), single->Get24BitFrame(f, channel))
              << count << " " << f << " " << channel;
    }
  }
}

TEST(WaveSample, BlockWritesOfFloatsMatchSingleFrames) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Both ends and beyond, the half steps of either depth (where rounding
  // away from zero shows), signed zeros, NaN and the infinities.
  std::vector<float> values = {0.0f,
                               -0.0f,
                               1.0f,
                               -1.0f,
                               2.0f,
                               -2.0f,
                               1.0000001f,
                               -1.0000001f,
                               nan,
                               inf,
                               -inf,
                               1e-30f,
                               -1e-30f,
                               0.5f / 32767,
                               -0.5f / 32767,
                               1.5f / 32767,
                               -1.5f / 32767,
                               0.5f / 8388607,
                               -0.5f / 8388607,
                               0.99999f,
                               -0.99999f};
  // Evenly spaced values from -1.0 to about 0.92 fill the ordinary range between the special
  // cases.
  for (int i = 0; i < 23; ++i) values.push_back(static_cast<float>(i * 0.0871 - 1.0));
  const auto count = static_cast<int32_t>(values.size());
  for (uint32_t bits : {16u, 24u}) {
    SCOPED_TRACE(bits);
    // Moving the start shifts each value to another place in the run and changes the run's length
    // from 44 down to 40.
    for (int32_t first = 0; first < 5; ++first) {
      std::unique_ptr<CABCWaveSample> block(CreateWaveSample(44100, count + 5, false, bits));
      std::unique_ptr<CABCWaveSample> single(CreateWaveSample(44100, count + 5, false, bits));
      block->SetFloatFrames(first, count - first, values.data() + first, 1);
      for (int32_t f = first; f < count; ++f) single->SetFloatFrame(f, values[static_cast<size_t>(f)], 1);
      // The five frames past the last value must still be zero.
      for (int32_t f = 0; f < count + 5; ++f)
        ASSERT_EQ(block->Get24BitFrame(f, 1), single->Get24BitFrame(f, 1)) << first << " " << f;
    }
  }
}

TEST(WaveSample, PreviewWindowsOverlap) {
  TSample s100 = Make(100, false, 16);
  s100->Set16BitFrame(99, -500, 1);
  const CWaveSamplePreview* p100 = s100->CreatePreview();
  // Windows start every 64 frames, and the pair count is the frame count divided by 64, rounded
  // down: 100 gives 1, 200 gives 3. The remainder gets no pair of its own but still falls inside
  // the last window.
  ASSERT_EQ(p100->GetPairCount(), 1);
  // Each pair is the minimum followed by the maximum; a mono sample has no right-hand pairs.
  EXPECT_EQ(p100->GetLeftPairs()[0], -500);
  EXPECT_EQ(p100->GetRightPairs(), nullptr);

  TSample s200 = Make(200, true, 16);
  s200->Set16BitFrame(199, 700, 1);
  s200->Set16BitFrame(0, -9, 2);
  const CWaveSamplePreview* p200 = s200->CreatePreview();
  ASSERT_EQ(p200->GetPairCount(), 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(p200->GetLeftPairs()[2 * k + 1], k >= 1 ? 700 : 0) << k;  // 0..191, 64..199, 128..199
  EXPECT_EQ(p200->GetRightPairs()[0], -9);
  // Frame 0 belongs to the first window alone, so the second window's minimum is back at 0.
  EXPECT_EQ(p200->GetRightPairs()[2], 0);
}

// Each pair holds the extremes of its whole 192-frame window (cut at the
// end), in 16-bit units, for both sample classes.
TEST(WaveSample, PreviewPairsAreTheExtremesOfTheirWindows) {
  for (uint32_t bits : {16u, 24u}) {
    TSample s = Make(64 * 40 + 37, true, bits);
    // A fixed seed makes the frames the same on each run.
    uint32_t seed = bits;
    for (int32_t i = 0; i < s->GetFrameCount(); ++i)
      for (int32_t c = 1; c <= 2; ++c) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, shifted down by 2^23, span the whole signed 24-bit range.
        s->Set24BitFrame(i, static_cast<int32_t>(seed >> 8) - (1 << 23), c);
      }
    const CWaveSamplePreview* p = s->CreatePreview();
    ASSERT_EQ(p->GetPairCount(), 40);
    for (int32_t c = 1; c <= 2; ++c) {
      const int16_t* pairs = c == 1 ? p->GetLeftPairs() : p->GetRightPairs();
      for (int32_t k = 0; k < 40; ++k) {
        int16_t lo = INT16_MAX, hi = INT16_MIN;
        // The last window starts at 64 * 39 = 2496 and is cut at frame 2597.
        for (int32_t i = 64 * k; i < std::min(64 * k + 192, s->GetFrameCount()); ++i) {
          lo = std::min(lo, s->Get16BitFrame(i, c));
          hi = std::max(hi, s->Get16BitFrame(i, c));
        }
        EXPECT_EQ(pairs[2 * k], lo) << bits << " " << c << " " << k;
        EXPECT_EQ(pairs[2 * k + 1], hi) << bits << " " << c << " " << k;
      }
    }
  }
}

TEST(WaveSample, CloneCopiesDataAndOnlyAnOwnedPreview) {
  TSample s = Make(128, true, 24);
  s->Set24BitFrame(5, 1234, 2);
  s->SetLoop(2, 3, 100);
  TSample plain(CloneWaveSample(s.get()));
  ASSERT_NE(dynamic_cast<C24BitWaveSample*>(plain.get()), nullptr);
  EXPECT_EQ(plain->Get24BitFrame(5, 2), 1234);
  EXPECT_EQ(plain->GetLoopStart(), 3u);
  EXPECT_TRUE(plain->IsLoopSet());
  // Cloning does not build a preview; it copies one that already exists, and the copy is a
  // separate object.
  EXPECT_EQ(plain->GetPreview(), nullptr);
  s->CreatePreview();
  TSample withPreview(CloneWaveSample(s.get()));
  ASSERT_NE(withPreview->GetPreview(), nullptr);
  EXPECT_NE(withPreview->GetPreview(), s->GetPreview());
  EXPECT_EQ(CloneWaveSample(nullptr), nullptr);
}

TEST(WaveSample, AddChannelFromMakesStereo) {
  TSample left = Make(4, false, 16);
  TSample right = Make(6, false, 16);
  left->Set16BitFrame(0, 11, 1);
  right->Set16BitFrame(0, 22, 1);
  // The mono data stays in channel 1, and the new channel fills channel 2.
  left->AddChannelFrom(*right, 2);
  EXPECT_TRUE(left->IsStereo());
  EXPECT_EQ(left->Get16BitFrame(0, 1), 11);
  EXPECT_EQ(left->Get16BitFrame(0, 2), 22);
  TSample other = Make(4, false, 16);
  other->Set16BitFrame(0, 33, 1);
  // On a stereo sample, adding as channel 1 moves the old first channel to channel 2, so the
  // former second channel with 22 is lost.
  left->AddChannelFrom(*other, 1);
  EXPECT_EQ(left->Get16BitFrame(0, 1), 33);
  EXPECT_EQ(left->Get16BitFrame(0, 2), 11);
}

TEST(WaveSample, FindQuietPointNearStopsAtQuietOrCrossingAndStaysInside) {
  TSample s = Make(1000, false, 16);
  for (int32_t i = 0; i < 1000; ++i) s->Set16BitFrame(i, i < 600 ? 5000 : -5000, 1);
  // The sign changes at 600, and the first frame after the crossing is the answer.
  EXPECT_EQ(s->FindQuietPointNear(590), 600);
  s->Set16BitFrame(585, 100, 1);
  // A quiet frame 5 frames back is nearer than the crossing 10 frames ahead.
  EXPECT_EQ(s->FindQuietPointNear(590), 585);
  // No quiet point and no crossing: the search ends at the sample's edge
  // without reading past it.
  TSample loud = Make(50, false, 16);
  // No frame is quiet or changes sign, so the search from 40 ends at the last frame.
  for (int32_t i = 0; i < 50; ++i) loud->Set16BitFrame(i, 9000, 1);
  EXPECT_EQ(loud->FindQuietPointNear(40), 49);
}

}  // namespace
