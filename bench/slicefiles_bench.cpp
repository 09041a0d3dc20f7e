// Decoding the sample data of a QLP2 file: 60 seconds of stereo 24-bit audio
// in the VELQ code, against `flac -d` decoding the same audio, as a peer among
// lossless decoders. Throughput is in bytes of decoded 24-bit audio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/slicefiles/VELQDecoder.h"
#include "engine/slicefiles/tests/VELQEncoder.h"
#include "foundation/corvane/Media.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = 60 * kRate;
constexpr int32_t kBlockFrames = 1048576;
constexpr int64_t kDecodedBytes = int64_t{kFrames} * 2 * 3;

// A drum-like loop: decaying tones on every beat over a bass line and a
// little noise, at most -3 dB of full scale.
const std::vector<int32_t>& Loop() {
  static const std::vector<int32_t> samples = [] {
    std::vector<int32_t> out(static_cast<size_t>(kFrames) * 2);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 2000.0);
    const int32_t beat = kRate / 2;
    for (int32_t i = 0; i < kFrames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double hit = std::exp(-static_cast<double>(i % beat) / 2500.0);
      const double bass = 0.3 * std::sin(2 * M_PI * 55.0 * t);
      const double tone =
          hit * (0.35 * std::sin(2 * M_PI * 220.0 * t) + 0.1 * std::sin(2 * M_PI * 1760.0 * t));
      const double left = 5900000.0 * (bass + tone) + noise(rng);
      const double right = 5900000.0 * (bass + 0.8 * tone) + noise(rng);
      out[2 * i] = static_cast<int32_t>(left);
      out[2 * i + 1] = static_cast<int32_t>(right);
    }
    return out;
  }();
  return samples;
}

const std::vector<uint8_t>& Coded() {
  static const std::vector<uint8_t> code = NSVELQTest::Encode(Loop(), 2);
  return code;
}

void VELQDecode(benchmark::State& state) {
  NSCorvane::COwnedMemoryMedia media(static_cast<int64_t>(Coded().size()), Coded().data());
  std::vector<int32_t> out(2 * static_cast<size_t>(kBlockFrames));
  for (auto _ : state) {
    media.SetPosition(0);
    COptimizedVELQDecompressorFromMedia decoder(media);
    for (int32_t done = 0; done < kFrames; done += kBlockFrames) {
      decoder.DecompressStereo(std::min(kBlockFrames, kFrames - done), nullptr, out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * kDecodedBytes);
  state.counters["code_bytes"] = static_cast<double>(Coded().size());
}

// The loop as raw little-endian 24-bit stereo frames for the flac encoder.
void WriteRaw(const std::filesystem::path& path) {
  std::vector<uint8_t> b;
  b.reserve(static_cast<size_t>(kDecodedBytes));
  for (int32_t v : Loop()) b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF), b.push_back((v >> 16) & 0xFF);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::filesystem::path WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("snipora_velq_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

void FlacDecode(benchmark::State& state) {
  const std::filesystem::path raw = WorkFolder() / "loop.raw";
  const std::filesystem::path flac = WorkFolder() / "loop.flac";
  const std::filesystem::path decoded = WorkFolder() / "decoded.wav";
  WriteRaw(raw);
  const std::string encode =
      "flac -s -f --force-raw-format --endian=little --sign=signed --channels=2 --bps=24 --sample-rate=44100 "
      "-o '" +
      flac.string() + "' '" + raw.string() + "'";
  if (std::system(encode.c_str()) != 0) {
    state.SkipWithError("flac is not installed or failed to encode");
    return;
  }
  const std::string decode = "flac -d -s -f -o '" + decoded.string() + "' '" + flac.string() + "'";
  for (auto _ : state) {
    if (std::system(decode.c_str()) != 0) {
      state.SkipWithError("flac -d failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kDecodedBytes);
  state.counters["code_bytes"] = static_cast<double>(std::filesystem::file_size(flac));
}

// The decoder runs in a child process, so both are timed in real time.
BENCHMARK(VELQDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FlacDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  CRatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        fSeconds[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void PrintRatio() const {
    const auto velq = fSeconds.find("VELQDecode/min_time:2.000/real_time");
    const auto flac = fSeconds.find("FlacDecode/min_time:2.000/real_time");
    if (velq == fSeconds.end() || flac == fSeconds.end() || velq->second <= 0) return;
    const double mb = static_cast<double>(kDecodedBytes) / 1.0e6;
    std::printf("\nVELQ decode   %8.1f MB/s of decoded audio\n", mb / (velq->second / 1000.0));
    std::printf("flac -d       %8.1f MB/s of decoded audio\n", mb / (flac->second / 1000.0));
    std::printf("VELQ / flac -d speed ratio: %.2f\n", flac->second / velq->second);
  }

 private:
  std::map<std::string, double> fSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  std::error_code error;
  std::filesystem::remove_all(WorkFolder(), error);
  benchmark::Shutdown();
  return 0;
}
