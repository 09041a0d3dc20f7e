// Transient analysis speed on a generated 60-second stereo loop with known
// onsets, beside the aubioonset command-line detector run on the same file;
// both are also scored against the known onsets (+-15 ms).
#include "engine/AnalysisProgress.h"
#include "engine/SliceSequence.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both benchmarks use the one loop that GetLoop builds on first use, so they hear identical audio
// and are scored against identical onsets. Ours loads it into a sample and runs a slice sequence
// over it in memory; the peer gets it as a temporary WAVE file and prints onset times that are
// read through a pipe. Score turns either list of seconds into precision, recall and F. The first
// benchmark leaves its speed in a global that the second reads, so their registration order
// matters for the speedup counter.
constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 60;
constexpr int32_t kFrames = kRate * kSeconds;

struct TLoop {
  std::vector<int16_t> left, right;
  // Frame positions in ascending order, not seconds; Score converts them.
  std::vector<int32_t> onsets;
};

// The constant start makes the loop the same in every run. Each Uniform call advances this state,
// so adding or reordering calls in GetLoop changes all the audio and onsets that follow.
uint32_t gSeed = 20261219;
double Uniform() {
  gSeed = gSeed * 1664525u + 1013904223u;
  return (gSeed >> 8) / 16777216.0;
}

// Plucks, noise bursts and clicks at irregular intervals over a faint noise
// floor; events ring into each other.
const TLoop& GetLoop() {
  static const TLoop loop = [] {
    TLoop l;
    std::vector<double> mix(kFrames, 0.0);
    // The floor stays within 30 units either side of zero on the 16-bit scale, while events start
    // at an amplitude of at least 8000.
    for (double& v : mix) v = (Uniform() - 0.5) * 60.0;
    int32_t at = kRate / 2;
    int kind = 0;
    // Stopping a quarter second before the end leaves the last onset some audio to ring in.
    while (at < kFrames - kRate / 4) {
      l.onsets.push_back(at);
      const double amplitude = 8000.0 + 16000.0 * Uniform();
      if (kind == 0) {
        const double hz = 100.0 + 700.0 * Uniform();
        const double tau = kRate * (0.03 + 0.12 * Uniform());
        // After six time constants the decay is down to about 0.0025, at most some 60 units. With
        // tau up to 0.15 s a pluck can last 0.9 s and overlap the next events.
        for (int32_t k = 0; k < 6 * tau && at + k < kFrames; ++k)
          mix[static_cast<size_t>(at + k)] +=
              amplitude * std::exp(-k / tau) * std::sin(2.0 * M_PI * hz * k / kRate);
      } else if (kind == 1) {
        const double tau = kRate * (0.02 + 0.05 * Uniform());
        for (int32_t k = 0; k < 5 * tau && at + k < kFrames; ++k)
          mix[static_cast<size_t>(at + k)] += amplitude * std::exp(-k / tau) * (Uniform() * 2.0 - 1.0);
      } else {
        // The click is a square wave, three frames up and three down, lasting 90 frames or about 2
        // ms. Having no random part, it draws from Uniform only for its amplitude.
        for (int32_t k = 0; k < 90 && at + k < kFrames; ++k)
          mix[static_cast<size_t>(at + k)] += amplitude * std::exp(-k / 20.0) * ((k % 6) < 3 ? 1.0 : -1.0);
      }
      kind = (kind + 1) % 3;
      // Gaps run from 0.2 to 0.6 s, well over the 30 ms width of Score's window, so one detection
      // can never fit two onsets.
      at += static_cast<int32_t>(kRate * (0.2 + 0.4 * Uniform()));
    }
    l.left.resize(kFrames);
    l.right.resize(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
      // Overlapping events can add up to more than 16 bits hold, and converting an out-of-range
      // double to int16_t is undefined, so the clamp has to come before the casts.
      const double v = std::clamp(mix[static_cast<size_t>(i)], -32768.0, 32767.0);
      l.left[static_cast<size_t>(i)] = static_cast<int16_t>(v);
      l.right[static_cast<size_t>(i)] = static_cast<int16_t>(v * 0.8);
    }
    return l;
  }();
  return loop;
}

void Put32(std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); }

// A minimal 16-bit stereo PCM WAVE file (little-endian host).
std::string WriteWave(const TLoop& loop) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "snipora_transient_bench.wav";
  std::ofstream out(path, std::ios::binary);
  // Two channels of two bytes make 4 bytes per frame, 10,584,000 in all.
  const uint32_t dataBytes = static_cast<uint32_t>(kFrames) * 4;
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data header make the 36.
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  // The format chunk holds 16 bytes: PCM tag, channel count, sample rate, bytes per second, bytes
  // per frame and bits per sample. Their order and widths are fixed by the format.
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 2);
  Put32(out, kRate);
  Put32(out, kRate * 4);
  Put16(out, 4);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  std::vector<int16_t> interleaved(static_cast<size_t>(kFrames) * 2);
  for (int32_t i = 0; i < kFrames; ++i) {
    interleaved[2 * static_cast<size_t>(i)] = loop.left[static_cast<size_t>(i)];
    interleaved[2 * static_cast<size_t>(i) + 1] = loop.right[static_cast<size_t>(i)];
  }
  out.write(reinterpret_cast<const char*>(interleaved.data()),
            static_cast<std::streamsize>(interleaved.size() * 2));
  // The stream closes as the function returns, so the file is flushed before the caller hands its
  // path to another process.
  return path.string();
}

struct TScore {
  double precision = 0, recall = 0, f = 0;
};

// Each onset takes the earliest unused detection within its window. A second detection of the same
// onset stays unmatched and lowers precision. With 10 onsets, 8 detections and 6 matches,
// precision is 0.75, recall 0.6 and F about 0.67.
TScore Score(std::vector<double> detected, const std::vector<int32_t>& truth) {
  std::sort(detected.begin(), detected.end());
  std::vector<bool> used(detected.size(), false);
  int matched = 0;
  for (int32_t onset : truth) {
    const double t = static_cast<double>(onset) / kRate;
    for (size_t k = 0; k < detected.size(); ++k) {
      if (!used[k] && std::fabs(detected[k] - t) <= 0.015) {
        used[k] = true;
        ++matched;
        break;
      }
    }
  }
  TScore s;
  // An empty list scores 0 instead of dividing by zero, and F does the same when both parts are 0.
  s.precision = detected.empty() ? 0 : static_cast<double>(matched) / static_cast<double>(detected.size());
  s.recall = truth.empty() ? 0 : static_cast<double>(matched) / static_cast<double>(truth.size());
  s.f = s.precision + s.recall > 0 ? 2 * s.precision * s.recall / (s.precision + s.recall) : 0;
  return s;
}

class CSilentProgress : public IAnalysisProgress {
 public:
  void Begin() override {}
  void SetProgress(int32_t) override {}
  // Answering false throughout means this object never asks the analysis to stop early.
  bool IsStopRequested() override { return false; }
  void ShowStoppedAlert() override {}
  void Finish() override {}
  void Close() override {}
};

// Stays 0 until BM_TransientAnalysis has run, which the peer benchmark uses as its sign that there
// is nothing to compare with. The library may call that function several times while it settles on
// an iteration count; the last call's value remains.
double gSniporaFramesPerSecond = 0;

void BM_TransientAnalysis(benchmark::State& state) {
  const TLoop& loop = GetLoop();
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(kRate, kFrames, true, 16));
  sample->Set16BitFrames(0, kFrames, loop.left.data(), 1);
  sample->Set16BitFrames(0, kFrames, loop.right.data(), 2);
  std::vector<double> all, active;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A new sequence per iteration makes every pass analyze from scratch; its construction is part
    // of the measured time.
    CSliceSequence sequence(sample.get());
    CSilentProgress progress;
    sequence.AnalyzeAndRecalculate(progress);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The clock has already been read, so setting the sensitivity and collecting positions do not
    // count towards the speed.
    sequence.SetSensitivity(50);
    all.clear();
    active.clear();
    for (auto it = sequence.Begin(); it != sequence.End(); ++it) {
      all.push_back(static_cast<double>(it->GetPosition()) / kRate);
      // The active slices are a subset of all slices, so the s50 scores show what the sensitivity
      // setting keeps, next to the full set of candidates.
      if (sequence.IsSliceActive(*it)) active.push_back(static_cast<double>(it->GetPosition()) / kRate);
    }
    benchmark::DoNotOptimize(all.data());
  }
  gSniporaFramesPerSecond = static_cast<double>(kFrames) * static_cast<double>(state.iterations()) / seconds;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
  // The lists are cleared in each iteration, so the scores describe the last one.
  const TScore candidates = Score(all, loop.onsets);
  const TScore sensitive = Score(active, loop.onsets);
  state.counters["frames_per_s"] = gSniporaFramesPerSecond;
  state.counters["onsets"] = static_cast<double>(loop.onsets.size());
  state.counters["all_P"] = candidates.precision;
  state.counters["all_R"] = candidates.recall;
  state.counters["all_F"] = candidates.f;
  state.counters["s50_P"] = sensitive.precision;
  state.counters["s50_R"] = sensitive.recall;
  state.counters["s50_F"] = sensitive.f;
}
BENCHMARK(BM_TransientAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: aubioonset (default hfc detector) as its command runs, including
// reading and decoding the file.
void BM_AubioOnsetPeer(benchmark::State& state) {
  const TLoop& loop = GetLoop();
  const std::string path = WriteWave(loop);
  // The path comes from the temporary folder's setting: quoted for the
  // shell so that no character of it can change the command.
  std::string command("aubioonset -i '");
  for (char c : path) {
    // Inside single quotes the shell has no escape, so a quote is written by closing the string,
    // adding an escaped quote and reopening it: a'b becomes 'a'\''b'.
    if (c == '\'')
      command.append("'\\''");
    else
      command.push_back(c);
  }
  command.append("' 2>/dev/null");
  std::vector<double> detected;
  double seconds = 0;
  for (auto _ : state) {
    detected.clear();
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("aubioonset could not be started");
      return;
    }
    double t = 0;
    while (std::fscanf(pipe, "%lf", &t) == 1) detected.push_back(t);
    // pclose waits for the process to end, so the time covers its start, decoding, detection and
    // exit. Its status also reveals a missing command, which the shell reports as nonzero.
    const int status = pclose(pipe);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0 || detected.empty()) {
      state.SkipWithError("aubioonset (Debian aubio-tools) failed or is missing");
      return;
    }
  }
  std::filesystem::remove(path);
  const double framesPerSecond =
      static_cast<double>(kFrames) * static_cast<double>(state.iterations()) / seconds;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
  const TScore score = Score(detected, loop.onsets);
  state.counters["frames_per_s"] = framesPerSecond;
  state.counters["P"] = score.precision;
  state.counters["R"] = score.recall;
  state.counters["F"] = score.f;
  // Without a result from the first benchmark, for instance when a filter leaves it out, the
  // counter is omitted. Otherwise 2 means ours handles twice as many frames per second.
  if (gSniporaFramesPerSecond > 0)
    state.counters["snipora_speedup"] = gSniporaFramesPerSecond / framesPerSecond;
}
BENCHMARK(BM_AubioOnsetPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
