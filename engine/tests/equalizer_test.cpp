/*
 * Checks the equalizer by measuring it: an impulse goes through block by block, the response to
 * silence is subtracted, and the spectrum of the rest is compared in decibels with a separately
 * computed transfer function. Further tests compare outputs directly to cover the bypass, the
 * frequency limit, the glide of changed settings and copying during processing. Filter history
 * lives in the effect, so runs to be compared use separate equalizers.
 */
#include "engine/EqualizerEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = CEqualizerEffect::kBlockFrames;
using TComplex = std::complex<double>;

// Frequencies are in Hz; gains are in thousandths of a decibel and Q in thousandths, so 9000 is 9
// dB and 1000 is a Q of 1. Apply casts to int16_t, so values must not exceed 32767.
struct TSettings {
  double lowCut = 15, lowFrequency = 100, lowQ = 1000, lowGain = 0;
  double highFrequency = 2500, highQ = 1000, highGain = 0, highCut = 20000;
};

void Apply(CEqualizerEffect& eq, const TSettings& s) {
  eq.SetLowCut(static_cast<int16_t>(s.lowCut));
  eq.SetLowFrequency(static_cast<int16_t>(s.lowFrequency));
  eq.SetLowQ(static_cast<int16_t>(s.lowQ));
  eq.SetLowGain(static_cast<int16_t>(s.lowGain));
  eq.SetHighFrequency(static_cast<int16_t>(s.highFrequency));
  eq.SetHighQ(static_cast<int16_t>(s.highQ));
  eq.SetHighGain(static_cast<int16_t>(s.highGain));
  eq.SetHighCut(static_cast<int16_t>(s.highCut));
}

double Single(double v) { return static_cast<float>(v); }

// The transfer function of the filter chain, written from its design: two
// unity-peak band-passes added to the input with weight 10^(G/20) - 1, a
// two-pole high-pass (poles at angle 2*theta, radius e^(-theta/0.707), double
// zero at DC) and a two-pole low-pass of unity DC gain. The recursion
// coefficients are held in single precision, which matters for poles this
// close to the unit circle.
TComplex Reference(const TSettings& s, double fs, double hz) {
  // At 44100 Hz the limit is just under 20000 Hz. It also keeps 0.6 - v further down at 0.146 or
  // more, so the low-pass exponent never divides by zero.
  const double fmax = fs * 0.4535147249698639;
  auto limit = [fmax](double f) { return f < 0 ? 0.0 : std::min(f, fmax); };
  const TComplex z1 = std::polar(1.0, -2.0 * M_PI * hz / fs);  // z^-1
  const TComplex z2 = z1 * z1;
  auto band = [&](double frequency, double qValue, double gainValue) {
    const double w = 2.0 * M_PI * limit(frequency) / fs;
    double q = qValue / 1000.0;
    const double g = gainValue / 1000.0;
    // Cuts deeper than 1 dB rescale Q by 2 / |g|: at -12 dB a Q of 1 becomes 1/6, a wider band,
    // while at -1.5 dB it becomes 4/3.
    if (g < -1.0) q *= -2.0 / g;
    const double a = (q - 0.5 * w) / (2.0 * q + w);
    const double c0 = Single(0.5 - a), c1 = Single(2.0 * a), c2 = Single(2.0 * (0.5 + a) * std::cos(w));
    const TComplex bp = c0 * (1.0 - z2) / (1.0 - c2 * z1 + c1 * z2);
    // With the band-pass at 1 in its centre, input plus band comes to 10^(g/20): for 12 dB the
    // weight is 2.98 and the sum 3.98.
    return (std::pow(10.0, g / 20.0) - 1.0) * bp;
  };
  const TComplex peaks =
      1.0 + band(s.lowFrequency, s.lowQ, s.lowGain) + band(s.highFrequency, s.highQ, s.highGain);
  const double lt = M_PI * limit(s.lowCut) / fs;
  const double k1 = Single(std::exp(-lt / 0.707) * 2.0 * std::cos(2.0 * lt));
  const double k2 = Single(std::exp(-2.0 * lt / 0.707));
  const TComplex highPass = std::cos(lt) * (1.0 - 2.0 * z1 + z2) / (1.0 - k1 * z1 + k2 * z2);
  const double v = limit(s.highCut) / fs;
  const double ht = M_PI * v;
  // The divisor shrinks as the cutoff rises, which pulls the poles towards zero. At the limit ht /
  // (0.6 - v) is about 9.7 and the pole radius about 0.00006, so the low-pass is almost flat.
  const double h1 = Single(std::exp(-ht / (0.6 - v)) * 2.0 * std::cos(2.0 * ht));
  const double h2 = Single(std::exp(-2.0 * ht / (0.6 - v)));
  const TComplex lowPass = Single(1.0 - h1 + h2) / (1.0 - h1 * z1 + h2 * z2);
  return peaks * highPass * lowPass;
}

// Filters in place on its own copy of the signal and feeds the same samples to both channels,
// which must come out identical. Samples after the last whole block are returned unfiltered.
std::vector<float> Filter(CEqualizerEffect& eq, std::vector<float> signal) {
  for (size_t b = 0; b + kBlock <= signal.size(); b += kBlock) {
    std::vector<float> right(signal.begin() + static_cast<long>(b),
                             signal.begin() + static_cast<long>(b) + kBlock);
    eq.Process(signal.data() + b, right.data());
    for (int k = 0; k < kBlock; ++k) EXPECT_EQ(right[k], signal[b + k]);
  }
  return signal;
}

// Impulse response with the response to silence (the anti-denormal offset)
// taken out.
std::vector<double> ImpulseResponse(const TSettings& s, int32_t fs, size_t length) {
  // Settings go in before the switch-on, so the first block already uses them and the impulse
  // meets no glide.
  auto make = [&] {
    CEqualizerEffect eq(fs);
    Apply(eq, s);
    eq.SetEnabled(true);
    eq.SetPreviewActive(true);
    return eq;
  };
  std::vector<float> impulse(length, 0.0f);
  impulse[0] = 1.0f;
  CEqualizerEffect a = make();
  CEqualizerEffect b = make();
  const std::vector<float> response = Filter(a, impulse);
  const std::vector<float> idle = Filter(b, std::vector<float>(length, 0.0f));
  std::vector<double> h(length);
  for (size_t n = 0; n < length; ++n) h[n] = static_cast<double>(response[n]) - idle[n];
  return h;
}

// Evaluates the spectrum at one frequency and takes h as complete, so the response must have died
// away by its end. The 15 Hz low cut at 96000 Hz is the slowest: it shrinks by e^-0.00069 per
// frame, about e^-23 over 32768 frames.
double MeasuredDb(const std::vector<double>& h, double fs, double hz) {
  TComplex sum = 0;
  for (size_t n = 0; n < h.size(); ++n)
    sum += h[n] * std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(n) / fs);
  return 20.0 * std::log10(std::abs(sum));
}

double Db(TComplex v) { return 20.0 * std::log10(std::abs(v)); }

TEST(EqualizerEffect, ImpulseResponseMatchesTheTransferFunction) {
  TSettings boost;
  boost.lowCut = 80;
  boost.lowFrequency = 300;
  boost.lowGain = 9000;
  boost.lowQ = 2000;
  boost.highFrequency = 6000;
  boost.highGain = -12000;
  boost.highCut = 12000;
  TSettings flat;
  const TSettings cases[] = {flat, boost};
  for (const TSettings& s : cases) {
    for (int32_t fs : {44100, 96000}) {
      const std::vector<double> h = ImpulseResponse(s, fs, 1 << 15);
      for (double hz : {30.0, 80.0, 150.0, 300.0, 1000.0, 3000.0, 6000.0, 10000.0, 15000.0})
        EXPECT_NEAR(MeasuredDb(h, fs, hz), Db(Reference(s, fs, hz)), 0.05) << fs << " Hz " << hz;
    }
  }
}

TEST(EqualizerEffect, PeakBandsBoostAndCutByTheirGainAtTheirCentre) {
  TSettings flat;
  TSettings boost;
  boost.lowFrequency = 1000;
  boost.lowGain = 12000;
  TSettings cut;
  cut.highFrequency = 5000;
  cut.highGain = -9000;
  cut.highQ = 3000;
  // Each band is judged against the flat response, which cancels the cut filters they share.
  const std::vector<double> hFlat = ImpulseResponse(flat, 44100, 1 << 14);
  const std::vector<double> hBoost = ImpulseResponse(boost, 44100, 1 << 14);
  const std::vector<double> hCut = ImpulseResponse(cut, 44100, 1 << 14);
  EXPECT_NEAR(MeasuredDb(hBoost, 44100, 1000) - MeasuredDb(hFlat, 44100, 1000), 12.0, 0.05);
  EXPECT_NEAR(MeasuredDb(hCut, 44100, 5000) - MeasuredDb(hFlat, 44100, 5000), -9.0, 0.05);
  // Far from its centre a band leaves the response alone.
  EXPECT_NEAR(MeasuredDb(hBoost, 44100, 15000) - MeasuredDb(hFlat, 44100, 15000), 0.0, 0.2);
  // Gain 0 leaves a weight of about 1e-6: no audible effect anywhere.
  EXPECT_NEAR(MeasuredDb(hFlat, 44100, 100) - Db(Reference(flat, 44100, 100)), 0.0, 0.01);
}

TEST(EqualizerEffect, PassesBlocksUnchangedUnlessOnAndPreviewActive) {
  std::vector<float> signal(4 * kBlock);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(0.1f * static_cast<float>(i));
  for (auto [enabled, preview] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
    CEqualizerEffect eq(44100);
    eq.SetEnabled(enabled);
    eq.SetPreviewActive(preview);
    // A large gain makes any filtering visible; the output must match the input exactly.
    eq.SetLowGain(18000);
    EXPECT_EQ(Filter(eq, signal), signal);
  }
}

TEST(EqualizerEffect, FrequenciesAboveTheLimitAreTheLimit) {
  std::vector<float> noise(8 * kBlock);
  uint32_t seed = 1;
  for (float& v : noise) {
    // The fixed seed gives the same noise on every run. The shift drops the weak low bits and
    // leaves 24, which a float holds exactly, so the values lie in [-0.5, 0.5).
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  auto render = [&](int16_t highCut, int16_t highFrequency) {
    CEqualizerEffect eq(44100);
    eq.SetEnabled(true);
    eq.SetPreviewActive(true);
    eq.SetHighCut(highCut);
    eq.SetHighFrequency(highFrequency);
    eq.SetHighGain(6000);
    return Filter(eq, noise);
  };
  EXPECT_EQ(render(20000, 20000), render(30000, 25000));
}

TEST(EqualizerEffect, SwitchingOnUsesTargetsAtOnceAndChangesGlide) {
  TSettings target;
  target.lowFrequency = 1000;
  target.lowGain = 12000;
  std::vector<float> impulse(1 << 14, 0.0f);
  impulse[0] = 1.0f;

  // Set while off, then switched on: identical to having had the targets.
  CEqualizerEffect switched(44100);
  switched.SetPreviewActive(true);
  Filter(switched, std::vector<float>(kBlock, 0.0f));
  Apply(switched, target);
  switched.SetEnabled(true);
  const std::vector<double> fresh = ImpulseResponse(target, 44100, impulse.size());
  const std::vector<float> out = Filter(switched, impulse);
  CEqualizerEffect idle(44100);
  Apply(idle, target);
  idle.SetEnabled(true);
  idle.SetPreviewActive(true);
  const std::vector<float> idleOut = Filter(idle, std::vector<float>(impulse.size(), 0.0f));
  // The subtraction is in single precision here and in double in ImpulseResponse, hence a
  // tolerance instead of equality.
  for (size_t n = 0; n < 256; ++n) ASSERT_NEAR(out[n] - idleOut[n], fresh[n], 1e-6) << n;

  // A change while on glides 5 % per block: after one block the band gain
  // has moved only part of the way.
  CEqualizerEffect gliding(44100);
  gliding.SetEnabled(true);
  gliding.SetPreviewActive(true);
  // This block uses up the switch-on; without it the settings below would apply at once instead of
  // gliding.
  Filter(gliding, std::vector<float>(kBlock, 0.0f));
  gliding.SetLowFrequency(1000);
  gliding.SetLowGain(12000);
  // The getter reports the target, not the value the glide has reached.
  EXPECT_EQ(gliding.GetLowGain(), 12000);
  std::vector<float> sine(kBlock * 400);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0));
  const std::vector<float> glided = Filter(gliding, sine);
  auto peakOf = [&](size_t block) {
    float peak = 0;
    for (int k = 0; k < kBlock; ++k) peak = std::max(peak, std::fabs(glided[block * kBlock + k]));
    return peak;
  };
  // Three steps of 5 % cover at most 15 % of the way, well short of the full factor of 3.98
  // expected after 400 blocks.
  EXPECT_LT(peakOf(2), 2.0f);
  EXPECT_NEAR(peakOf(399), std::pow(10.0f, 12.0f / 20.0f), 0.1f);
}

TEST(EqualizerEffect, CopyTakenWhileTheOriginalFiltersOnAnotherThread) {
  TSettings s;
  s.lowFrequency = 400;
  s.lowGain = 9000;
  s.highCut = 8000;
  CEqualizerEffect live(44100);
  Apply(live, s);
  live.SetEnabled(true);
  live.SetPreviewActive(true);
  std::atomic<bool> running{true};
  std::thread audio([&] {
    float left[kBlock] = {}, right[kBlock] = {};
    while (running) {
      left[0] = right[0] = 0.5f;
      live.Process(left, right);
    }
  });
  for (int i = 0; i < 200; ++i) {
    CEqualizerEffect copy(live);
    // EXPECT rather than ASSERT: returning from the test here would destroy a joinable thread and
    // terminate the program.
    EXPECT_EQ(copy.GetLowGain(), 9000);
  }
  running = false;
  audio.join();

  // The copy filters exactly as a fresh equalizer with the same settings.
  std::vector<float> impulse(4 * kBlock, 0.0f);
  impulse[0] = 1.0f;
  // live keeps the history of the blocks it has filtered, so equality requires that a copy takes
  // the settings and switches but starts with a fresh history.
  CEqualizerEffect copy(live);
  CEqualizerEffect fresh(44100);
  Apply(fresh, s);
  fresh.SetEnabled(true);
  fresh.SetPreviewActive(true);
  EXPECT_EQ(Filter(copy, impulse), Filter(fresh, impulse));
}

}  // namespace
