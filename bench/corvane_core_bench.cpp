/*
 * Times three small core operations: a try-lock nobody contends for, big-endian appends to a
 * memory buffer, and a UTF-8 to UTF-16 round trip. DoNotOptimize keeps the compiler from dropping
 * the unused results.
 */
#include <benchmark/benchmark.h>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/Mutex.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/vorlith/Vorlith.h"

namespace {

// Once per 64-frame block on the render thread.
void BM_MutexTryLockUncontended(benchmark::State& state) {
  NSCorvane::CMutex mutex;
  for (auto _ : state) {
    NSCorvane::CMutexTryLock lock(mutex);
    benchmark::DoNotOptimize(lock.IsLocked());
  }
}
BENCHMARK(BM_MutexTryLockUncontended);

// Chunk writers append fields a few bytes at a time.
void BM_MemoryMediaAppendBigEndian32(benchmark::State& state) {
  const auto count = state.range(0);
  for (auto _ : state) {
    // Made anew in each iteration, so the time includes growing from empty.
    NSCorvane::COwnedMemoryMedia media;
    for (std::int64_t i = 0; i < count; ++i) {
      media.WriteBigEndian32(static_cast<std::uint32_t>(i));
    }
    benchmark::DoNotOptimize(media.GetData());
  }
  state.SetBytesProcessed(state.iterations() * count * 4);
}
BENCHMARK(BM_MemoryMediaAppendBigEndian32)->Arg(1 << 10)->Arg(1 << 18);

void BM_UTF8RoundTrip(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    // A hex escape runs on while hex digits follow; here the t and the space end it. Each piece is
    // 12 bytes, so the text has 12,000.
    text += "Slice \xC3\xA9t\xC3\xA9 ";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(NSTextPackageUtils::UTF16ToUTF8(NSTextPackageUtils::UTF8ToUTF16(text)));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_UTF8RoundTrip);

}  // namespace

BENCHMARK_MAIN();
