// Decoding the VELQ sample data of a QLP2 file in memory: 60 seconds of the
// generated stereo drum loop (tools/DrumLoop.h) at 16 and 24 bits, in the
// blocks the slice-file reader asks for. Throughput is in bytes of decoded
// audio at the file's width. The comparison with `flac -d` runs both sides
// as whole processes, in peer_bench; this one is for judging the decoder
// alone (also under callgrind).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/tools/DrumLoop.h"
#include "engine/slicefiles/VELQDecoder.h"
#include "engine/slicefiles/tests/VELQEncoder.h"
#include "foundation/corvane/Media.h"

namespace {

constexpr int32_t kSeconds = 60;
constexpr int32_t kBlockFrames = 1048576;

struct TCoded {
  int32_t frames;
  std::vector<uint8_t> code;
};

const TCoded& Coded(int bits) {
  static const TCoded coded[2] = {[] {
                                    const std::vector<int32_t> loop = NSBenchLoop::MakeDrumLoop(kSeconds, 16);
                                    return TCoded{int32_t(loop.size() / 2), NSVELQTest::Encode(loop, 2)};
                                  }(),
                                  [] {
                                    const std::vector<int32_t> loop = NSBenchLoop::MakeDrumLoop(kSeconds, 24);
                                    return TCoded{int32_t(loop.size() / 2), NSVELQTest::Encode(loop, 2)};
                                  }()};
  return coded[bits == 16 ? 0 : 1];
}

template <typename TOut>
void Decode(benchmark::State& state, int bits) {
  const TCoded& coded = Coded(bits);
  NSCorvane::COwnedMemoryMedia media(static_cast<int64_t>(coded.code.size()), coded.code.data());
  std::vector<TOut> out(2 * static_cast<size_t>(kBlockFrames));
  for (auto _ : state) {
    media.SetPosition(0);
    COptimizedVELQDecompressorFromMedia decoder(media);
    for (int32_t done = 0; done < coded.frames; done += kBlockFrames) {
      const int32_t n = std::min(kBlockFrames, coded.frames - done);
      if constexpr (sizeof(TOut) == 2)
        decoder.DecompressStereo(n, out.data(), nullptr);
      else
        decoder.DecompressStereo(n, nullptr, out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{coded.frames} * 2 * (bits / 8));
  state.counters["code_bytes"] = static_cast<double>(coded.code.size());
}

void VELQDecode16(benchmark::State& state) { Decode<int16_t>(state, 16); }
void VELQDecode24(benchmark::State& state) { Decode<int32_t>(state, 24); }
BENCHMARK(VELQDecode16)->Unit(benchmark::kMillisecond);
BENCHMARK(VELQDecode24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
