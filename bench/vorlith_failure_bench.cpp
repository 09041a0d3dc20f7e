/*
 * Times raising and catching exceptions through the exception builder: a plain raise, a second
 * raise from inside a handler, a translation into a result code and the way back from a code. Each
 * benchmark function holds a CInstalledStorage around its loop, so the storage is in place for
 * every raise while creating and removing it stays outside the timed iterations.
 */
#include <memory>

#include <benchmark/benchmark.h>

#include "foundation/vorlith/Vorlith.h"

namespace {

using namespace NSVorlith;

struct CInstalledStorage {
  CInstalledStorage() : fStorage(CThreadSafeExceptionBodyStorage::Create()) {
    SetExceptionBodyStorage(fStorage.get());
  }
  // The destructor body runs before the members are destroyed, so the registered pointer is
  // cleared while the storage still exists.
  ~CInstalledStorage() { SetExceptionBodyStorage(nullptr); }
  std::unique_ptr<CThreadSafeExceptionBodyStorage> fStorage;
};

[[noreturn]] void RaiseReadOfFile() {
  RaiseException(CExceptionBuilder(TExceptionBody()).SetException(XRead("")).SetTargetObjectType("file"));
}

void BM_RaiseAndCatch(benchmark::State& state) {
  CInstalledStorage storage;
  for (auto _ : state) {
    try {
      RaiseReadOfFile();
    } catch (const std::exception& e) {
      benchmark::DoNotOptimize(&e);
    }
  }
}
BENCHMARK(BM_RaiseAndCatch);

void BM_RaiseAgainWithContextAndAskTarget(benchmark::State& state) {
  CInstalledStorage storage;
  for (auto _ : state) {
    try {
      try {
        RaiseReadOfFile();
      } catch (const std::exception& e) {
        // Thrown from a handler, this leaves the inner try altogether and lands in the outer
        // catch; e is still alive while the builder takes it.
        RaiseException(CExceptionBuilder(TExceptionBody()).SetException(e).SetTargetObjectType("disk"));
      }
    } catch (const std::exception& e) {
      benchmark::DoNotOptimize(CExceptionBodyRef(e).HasTargetObjectType("disk"));
    }
  }
}
BENCHMARK(BM_RaiseAgainWithContextAndAskTarget);

void BM_CallbackTranslatesToResultCode(benchmark::State& state) {
  CInstalledStorage storage;
  for (auto _ : state) {
    std::int32_t code = 0;
    try {
      RaiseReadOfFile();
    } catch (...) {
      code = NSLumAudioPortUtils::TranslateExceptionToLumAudioPortCode(TExceptionBody());
    }
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_CallbackTranslatesToResultCode);

void BM_ResultCodeToException(benchmark::State& state) {
  CInstalledStorage storage;
  for (auto _ : state) {
    try {
      NSLumStoreSupport::ThrowIfLumStoreError(5021, TExceptionBody());
    } catch (const std::exception& e) {
      benchmark::DoNotOptimize(&e);
    }
  }
}
BENCHMARK(BM_ResultCodeToException);

}  // namespace

BENCHMARK_MAIN();
