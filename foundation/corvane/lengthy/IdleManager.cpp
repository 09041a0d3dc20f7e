#include "foundation/corvane/lengthy/IdleManager.h"

#include "foundation/corvane/shell/LumShellUtils.h"

#include <algorithm>

namespace NSCorvane {

namespace {
constexpr std::int64_t kPeriodsMs[CIdleManager::kBucketCount] = {0,   10,  20,   50,   100,
                                                                 200, 500, 1000, 2000, 10000};

bool Contains(const std::vector<IIdleable*>& list, IIdleable* client) {
  return std::find(list.begin(), list.end(), client) != list.end();
}
}  // namespace

CIdleManager& CIdleManager::GetInstance() {
  static CIdleManager manager;
  return manager;
}

std::size_t CIdleManager::GetBucketIndex(std::uint32_t rateKind) noexcept {
  return rateKind >= 21 && rateKind <= 29 ? rateKind - 20 : 0;
}

std::int64_t CIdleManager::GetBucketPeriodMs(std::size_t bucket) noexcept {
  return bucket < kBucketCount ? kPeriodsMs[bucket] : 0;
}

void CIdleManager::Register(IIdleable* client, std::uint32_t rateKind) {
  std::vector<IIdleable*>& clients = fBuckets[GetBucketIndex(rateKind)].fClients;
  clients.push_back(client);
  // Before the shell is open there is no loop that waits.
  if (!NSLumShellUtils::IsLumShellOpen()) return;
  const NSLumShell::TResult result = NSLumShellUtils::GetLumShell().WakeUp();
  if (result == NSLumShell::kOK) return;
  // A client whose registration fails is usually one whose constructor is
  // failing: it never unregisters, so it must not stay behind in the list.
  clients.erase(std::find(clients.rbegin(), clients.rend(), client).base() - 1);
  NSLumShellUtils::ThrowLumShellError(result);
}

void CIdleManager::Unregister(IIdleable* client) {
  for (TBucket& bucket : fBuckets) {
    auto found = std::find(bucket.fClients.begin(), bucket.fClients.end(), client);
    if (found != bucket.fClients.end()) bucket.fClients.erase(found);
  }
}

void CIdleManager::RunIdle(TAbsoluteTime now) {
  if (fSuspendCount != 0) return;
  std::exception_ptr firstFailure;
  // Clients may register and unregister while they run, so every scan starts
  // over from the first bucket and takes the first one not yet visited.
  std::vector<std::size_t> visited;
  for (;;) {
    std::size_t next = kBucketCount;
    for (std::size_t i = 0; i < kBucketCount; ++i) {
      if (std::find(visited.begin(), visited.end(), i) == visited.end()) {
        next = i;
        break;
      }
    }
    if (next == kBucketCount) break;
    visited.push_back(next);
    RunBucket(next, now, firstFailure);
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

void CIdleManager::RunBucket(std::size_t index, TAbsoluteTime now, std::exception_ptr& firstFailure) {
  TBucket& bucket = fBuckets[index];
  const TAbsoluteTime period = MicrosecondsToAbsolute(kPeriodsMs[index] * 1000);
  if (bucket.fLastRun + period > now) return;
  std::vector<IIdleable*> called;
  for (;;) {
    IIdleable* next = nullptr;
    for (IIdleable* client : bucket.fClients) {
      if (!Contains(called, client)) {
        next = client;
        break;
      }
    }
    if (next == nullptr) break;
    called.push_back(next);
    try {
      next->OnIdle();
    } catch (...) {
      // The player and the audio-card manager share these calls: one client
      // that keeps failing must not starve the others.
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  // Set also after a failure, so that a failing client does not make its
  // bucket due at every tick.
  bucket.fLastRun = now;
}

std::int64_t CIdleManager::GetNextIdleInterval() const {
  for (std::size_t i = 0; i < kBucketCount; ++i)
    if (!fBuckets[i].fClients.empty()) return kPeriodsMs[i];
  return kNoClientIntervalMs;
}

CIdleSuspender::CIdleSuspender() noexcept { ++CIdleManager::GetInstance().fSuspendCount; }

CIdleSuspender::~CIdleSuspender() {
  try {
    --CIdleManager::GetInstance().fSuspendCount;
  } catch (...) {
  }
}

}  // namespace NSCorvane
