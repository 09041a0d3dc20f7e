// A generated drum loop for the benchmarks: kick, snare, closed and open
// hi-hats and a ride at 120 BPM in 4/4, with velocities and small timing
// pushes that change from bar to bar, a fill every eighth bar and a bass line
// under it, stereo at 44.1 kHz. Everything is computed from a fixed seed, so
// every build measures the same audio.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace NSBenchLoop {

constexpr int32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A linear congruential generator: the unsigned arithmetic wraps at 32 bits by definition, so the
// sequence is the same on every platform.
struct TRandom {
  uint32_t state = 0x2545F491u;
  double Next() {  // 0 <= x < 1
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so the top 24 are used; divided by 2^24
    // they stay below 1.
    return static_cast<double>(state >> 8) / 16777216.0;
  }
  double Signed() { return 2.0 * Next() - 1.0; }
};

struct TStereo {
  std::vector<float> left, right;
  explicit TStereo(int64_t frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames)) {}
  // A positive pan leans right and a negative one left: 0.35 gives gains of 0.65 and 1.35.
  void Add(int64_t frame, double value, double pan) {
    // Hits may begin before frame 0, through the timing push, or ring past the end; those frames
    // are dropped here so that the instruments need no bounds checks.
    if (frame < 0 || frame >= static_cast<int64_t>(left.size())) return;
    left[static_cast<size_t>(frame)] += static_cast<float>(value * (1.0 - pan));
    right[static_cast<size_t>(frame)] += static_cast<float>(value * (1.0 + pan));
  }
};

inline void Kick(TStereo& out, int64_t at, double level) {
  double phase = 0.0;
  for (int i = 0; i < kRate / 3; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch falls from 168 Hz towards 48 Hz, so the phase is summed frame by frame; a sine of
    // frequency times time would sweep wrongly.
    phase += 2.0 * kPi * (48.0 + 120.0 * std::exp(-t * 32.0)) / kRate;
    out.Add(at + i, level * 0.9 * std::sin(phase) * std::exp(-t * 8.0), 0.0);
  }
}

inline void Snare(TStereo& out, int64_t at, double level, TRandom& noise) {
  for (int i = 0; i < kRate / 4; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t * 28.0);
    out.Add(at + i, level * (0.35 * tone + 0.45 * noise.Signed() * std::exp(-t * 17.0)), 0.05);
  }
}

inline void Hat(TStereo& out, int64_t at, double level, double decay, TRandom& noise) {
  double previous = 0.0;
  for (int i = 0; i < kRate / 5; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double white = noise.Signed();
    // The difference of successive noise values weakens the lows and leaves the bright hiss of a
    // cymbal.
    out.Add(at + i, level * (white - previous) * std::exp(-t * decay), 0.35);
    previous = white;
  }
}

inline void Ride(TStereo& out, int64_t at, double level, TRandom& noise) {
  for (int i = 0; i < kRate / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double ring = std::sin(2.0 * kPi * 3150.0 * t) + 0.6 * std::sin(2.0 * kPi * 4720.0 * t);
    out.Add(at + i, level * (0.12 * ring + 0.1 * noise.Signed()) * std::exp(-t * 6.0), -0.4);
  }
}

// Interleaved stereo frames at the given bit depth (16 or 24), peaks at
// about -1 dBFS.
inline std::vector<int32_t> MakeDrumLoop(int32_t seconds, int bits) {
  const int64_t frames = int64_t{kRate} * seconds;
  // 5512 frames, as the division drops the half.
  const int64_t sixteenth = kRate / 8;  // 120 BPM
  TStereo mix(frames);
  // One generator serves the timing, the velocities and the noise, so an added, removed or
  // reordered draw changes all the audio after it.
  TRandom random;
  for (int64_t step = 0; step * sixteenth < frames; ++step) {
    const int64_t bar = step / 16;
    const int64_t inBar = step % 16;
    // The last beat of bars 7, 15 and so on, counted from 0: a snare on each sixteenth, and no
    // hi-hat.
    const bool fill = bar % 8 == 7 && inBar >= 12;
    // A push of at most 120 frames, under 3 ms, either way.
    const int64_t at = step * sixteenth + static_cast<int64_t>(random.Signed() * 120.0);
    const double velocity = 0.75 + 0.25 * random.Next();
    if (inBar == 0 || inBar == 10 || (bar % 2 == 1 && inBar == 7)) Kick(mix, at, velocity);
    if (inBar == 4 || inBar == 12 || fill)
      Snare(mix, at, fill ? 0.5 + 0.4 * random.Next() : velocity, random);
    // Step 14 decays slowly, as an open hi-hat.
    if (!fill && inBar % 2 == 0) Hat(mix, at, 0.25 * velocity, inBar == 14 ? 12.0 : 70.0, random);
    if (bar % 4 >= 2 && inBar % 4 == 2) Ride(mix, at, 0.6 * velocity, random);
  }
  // A bass line, one note per beat.
  const double notes[4] = {55.0, 55.0, 65.41, 73.42};
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t beat = i / (kRate / 2);
    const double t = static_cast<double>(i % (kRate / 2)) / kRate;
    // The note changes once a bar, while t restarts the decay on each beat.
    const double f = notes[(beat / 4) % 4];
    mix.Add(i, 0.25 * std::sin(2.0 * kPi * f * static_cast<double>(i) / kRate) * std::exp(-t * 3.0), 0.0);
  }
  // Above zero, so that the division below holds even for an empty mix.
  float peak = 1e-9f;
  for (int64_t i = 0; i < frames; ++i)
    peak = std::max(
        {peak, std::fabs(mix.left[static_cast<size_t>(i)]), std::fabs(mix.right[static_cast<size_t>(i)])});
  const double full = bits == 24 ? 8388607.0 : 32767.0;
  // One scale for both channels keeps the panning. At 16 bits the loudest sample comes out near
  // 29163.
  const double scale = 0.89 * full / peak;
  std::vector<int32_t> out(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    out[2 * static_cast<size_t>(i)] =
        static_cast<int32_t>(std::lround(mix.left[static_cast<size_t>(i)] * scale));
    out[2 * static_cast<size_t>(i) + 1] =
        static_cast<int32_t>(std::lround(mix.right[static_cast<size_t>(i)] * scale));
  }
  return out;
}

}  // namespace NSBenchLoop
