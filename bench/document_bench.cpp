// Making a document from a 60-second stereo 16-bit WAVE loop (read, 24-bit
// sample, peak preview, transient analysis, slices) as a whole process,
// interleaved with the aubioonset detector run on the same file, and the
// ratio of their times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/tests/PlainSoundFile.h"
#include "foundation/corvane/files/LumStoreSupport.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = kRate * 60;

// Plucks and noise bursts at irregular intervals over a faint noise floor.
std::vector<float> MakeLoop() {
  std::vector<float> out(static_cast<size_t>(kFrames) * 2);
  // A fixed seed gives the same loop on every run. The multiplication wraps at 32 bits, and the
  // shift keeps the upper 24, so the quotient lies from 0 up to but not including 1.
  uint32_t seed = 20261219;
  auto uniform = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  std::vector<double> mix(kFrames);
  for (double& v : mix) v = (uniform() - 0.5) * 60.0;
  // Onsets lie 0.12 to 0.42 seconds apart, or about 5292 to 18522 frames.
  for (int32_t at = kRate / 2; at < kFrames - kRate / 4;
       at += static_cast<int32_t>(kRate * (0.12 + 0.3 * uniform()))) {
    // The draws happen in the order written, so reordering these variables would change the whole
    // loop.
    const double hz = 100 + 700 * uniform(), tau = kRate * (0.03 + 0.1 * uniform()),
                 amp = 8000 + 16000 * uniform();
    // After six time constants the tone is down to about 0.25 percent. The second condition is
    // needed because a long tail can pass the end of the buffer.
    for (int32_t k = 0; k < 6 * tau && at + k < kFrames; ++k)
      mix[size_t(at + k)] += amp * std::exp(-k / tau) * std::sin(2 * M_PI * hz * k / kRate);
  }
  for (int32_t i = 0; i < kFrames; ++i) {
    // Samples are on a 24-bit scale but rounded to multiples of 256, so each one is a whole 16-bit
    // value.
    const double v = std::clamp(mix[size_t(i)], -32767.0, 32767.0) * 256.0;
    out[size_t(i) * 2] = static_cast<float>(std::round(v / 256.0) * 256.0);
    out[size_t(i) * 2 + 1] = static_cast<float>(std::round(0.8 * v / 256.0) * 256.0);
  }
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

double RunSeconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Elapsed time cannot be negative, which leaves -1 free to mean failure.
  return status == 0 ? seconds : -1.0;
}

void BM_MakeDocumentVersusAubioOnset(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "snipora_document_bench.wav";
  {
    auto media = NSDocumentTesting::MakeWaveFile(MakeLoop(), 2, 16);
    std::vector<char> bytes(static_cast<size_t>(media->GetSize()));
    media->SetPosition(0);
    media->Read(static_cast<int64_t>(bytes.size()), bytes.data());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const std::string tool = Quoted((std::filesystem::path(SNIPORA_DOCUMENT_OPEN_TOOL)).string());
  const std::string snipora = tool + " " + Quoted(path.string()) + " > /dev/null";
  const std::string aubio = "aubioonset -i " + Quoted(path.string()) + " > /dev/null 2>&1";
  double sniporaSeconds = 0, aubioSeconds = 0;
  for (auto _ : state) {
    // Run back to back in each iteration, so a slow spell of the machine tends to touch both. Both
    // times include starting a shell and a process.
    const double s = RunSeconds(snipora);
    const double a = RunSeconds(aubio);
    if (s < 0 || a < 0) {
      state.SkipWithError(s < 0 ? "the document tool failed"
                                : "aubioonset (Debian aubio-tools) failed or is missing");
      break;
    }
    sniporaSeconds += s;
    aubioSeconds += a;
  }
  std::filesystem::remove(path);
  const double n = static_cast<double>(state.iterations());
  state.counters["snipora_s"] = sniporaSeconds / n;
  state.counters["aubioonset_s"] = aubioSeconds / n;
  // Above 1 the document tool is the faster: 3 seconds against 1.5 gives 2.
  state.counters["speedup"] = aubioSeconds / sniporaSeconds;
}
// Real time is needed because the work happens in child processes, whose CPU time is not this
// process's own. The reported time covers both programs; the counters separate them.
BENCHMARK(BM_MakeDocumentVersusAubioOnset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
