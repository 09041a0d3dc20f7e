/*
 * Pins down the per-rate DSP tables and the cache that hands them out by sample rate. A rate is
 * acquired, looked up and released once for each acquire, and the tables themselves are held
 * against formulas or fixed values. The envelope tables depend on the rate given to the
 * constructor, while the interpolation and pitch tables come from static getters, read here after
 * a CDSPTables has been built.
 */
#include "engine/DSPTables.h"

#include "foundation/vorlith/Vorlith.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DSPTablesCache, SharesTablesByUseCountAndDeletesOnLastRelease) {
  CDSPTablesCache cache;
  cache.Acquire(48000);
  cache.Acquire(48000);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  // Find lends the tables without adding a use: the count stays at the two acquires.
  EXPECT_EQ(cache.Find(48000)->GetUseCount(), 2);
  cache.Release(48000);
  ASSERT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.Find(48000)->GetUseCount(), 1);
  cache.Release(48000);
  EXPECT_EQ(cache.GetEntryCount(), 0u);
}

TEST(DSPTablesCache, UncachedRateIsAnInvariantFailureNotAnotherRatesTables) {
  CDSPTablesCache cache;
  EXPECT_THROW(cache.Find(44100), NSVorlith::XInvariantCorrupt);
  cache.Acquire(44100);
  cache.Acquire(96000);
  EXPECT_EQ(cache.Find(44100)->GetSampleRate(), 44100u);
  EXPECT_THROW(cache.Find(48000), NSVorlith::XInvariantCorrupt);
  cache.Release(96000);
  EXPECT_THROW(cache.Find(96000), NSVorlith::XInvariantCorrupt);
  cache.Release(44100);
}

TEST(DSPTables, EnvelopeTablesFollowTheirCurves) {
  for (uint32_t rate : {11025u, 44100u, 96000u}) {
    CDSPTables tables(rate);
    const double blockMs = 1000.0 / (rate / 64.0);
    EXPECT_NEAR(tables.GetEnvelopeTimeMs(0), 0.1, 1e-6);
    EXPECT_NEAR(tables.GetEnvelopeTimeMs(512), 465.66, 0.01);
    EXPECT_NEAR(tables.GetEnvelopeTimeMs(1023), 54607.9, 0.5);
    for (int i = 1; i < CDSPTables::kTableSize; ++i)
      ASSERT_LT(tables.GetEnvelopeTimeMs(i - 1), tables.GetEnvelopeTimeMs(i)) << i;
    // Index 1023 is left out because its decay factor is exactly 1, a level held for ever, where
    // the curve at 44100 Hz would give about 0.99996.
    for (int i : {0, 100, 500, 1000}) {
      const double time = tables.GetEnvelopeTimeMs(i);
      EXPECT_NEAR(tables.GetRateTable()[i], blockMs / time, 1e-5 * blockMs / time);
      // The decay factor, applied once per block, reaches 0.25 after the time.
      EXPECT_NEAR(std::pow(tables.GetDecayTable()[i], time / blockMs), 0.25, 1e-3) << i;
    }
    EXPECT_EQ(tables.GetDecayTable()[1023], 1.0f);
  }
}

TEST(DSPTables, InterpolationPhasesSumToOneAndPhaseZeroPicksTheCentreTap) {
  CDSPTables tables(44100);
  const float* t = CDSPTables::GetInterpolationTable();
  for (int p = 0; p < CDSPTables::kInterpolationPhases; ++p) {
    double sum = 0;
    // Weights are stored tap by tap, 256 entries apart, so tap 3 at phase 0 is entry 768.
    for (int j = 0; j < 6; ++j) sum += t[p + 256 * j];
    ASSERT_NEAR(sum, 1.0, 1e-6) << p;
  }
  EXPECT_NEAR(t[768], 1.0f, 1e-6);
  for (int j : {0, 1, 2, 4, 5}) EXPECT_NEAR(t[256 * j], 0.0f, 1e-6) << j;
  // Half-way phase: the two taps around the point weigh the same.
  EXPECT_NEAR(t[128 + 512], t[128 + 768], 0.02);
}

TEST(DSPTables, PitchTableHoldsFixedPointStepFactors) {
  CDSPTables tables(44100);
  const int32_t* pitch = CDSPTables::GetPitchTable();
  // Entry i is 16384 * 2^((i - 12900) / 1200), rounded: the first is about 9.51 and becomes 10,
  // where truncation would give 9.
  EXPECT_EQ(pitch[0], 10);
  EXPECT_EQ(pitch[1], 10);
  EXPECT_EQ(pitch[12900], 16384);
  EXPECT_EQ(pitch[12900 + 1200], 32768);
  EXPECT_EQ(pitch[12900 - 1200], 8192);
  EXPECT_EQ(pitch[12900 + 2400], 65536);
  EXPECT_EQ(pitch[19199], 623127);
}

}  // namespace
