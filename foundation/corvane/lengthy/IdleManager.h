// Periodic idle calls on the main thread without timers of their own: an
// object registers with a rate kind and is called whenever the period of its
// bucket has passed. The shell's idle tick drives RunIdle and waits for
// GetNextIdleInterval milliseconds before the next tick.
#pragma once

#include "foundation/corvane/Time.h"

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

namespace NSCorvane {

class IIdleable {
 public:
  virtual void OnIdle() = 0;
  virtual ~IIdleable() = default;
};

// Rate kinds 21 to 29 select the buckets of 10, 20, 50, 100, 200, 500, 1000,
// 2000 and 10000 ms; any other kind the bucket of 0 ms, run at every tick.
class CIdleManager {
 public:
  static constexpr std::size_t kBucketCount = 10;
  static constexpr std::int64_t kNoClientIntervalMs = 60000;

  static CIdleManager& GetInstance();

  CIdleManager(const CIdleManager&) = delete;
  CIdleManager& operator=(const CIdleManager&) = delete;

  // Appends the client to its bucket and wakes the shell so that it waits
  // for the new interval; twice registered is twice called. When the shell
  // refuses the wake-up the entry is taken back before the failure is raised.
  void Register(IIdleable* client, std::uint32_t rateKind);
  // Removes the first entry of the client from every bucket.
  void Unregister(IIdleable* client);
  // Runs the buckets that are due at `now`. A client that throws does not
  // keep the others from their calls: the run goes on, and the first
  // failure is raised once every due bucket has run.
  void RunIdle(TAbsoluteTime now);
  std::int64_t GetNextIdleInterval() const;

  static std::size_t GetBucketIndex(std::uint32_t rateKind) noexcept;
  static std::int64_t GetBucketPeriodMs(std::size_t bucket) noexcept;

 private:
  friend class CIdleSuspender;
  CIdleManager() = default;
  void RunBucket(std::size_t bucket, TAbsoluteTime now, std::exception_ptr& firstFailure);

  struct TBucket {
    TAbsoluteTime fLastRun = 0;
    std::vector<IIdleable*> fClients;
  };
  std::array<TBucket, kBucketCount> fBuckets;
  std::int32_t fSuspendCount = 0;
};

// No idle calls while one lives (around modal calls).
class CIdleSuspender {
 public:
  CIdleSuspender() noexcept;
  ~CIdleSuspender();
  CIdleSuspender(const CIdleSuspender&) = delete;
  CIdleSuspender& operator=(const CIdleSuspender&) = delete;
};

// Calls an owner's member function from the idle manager for its lifetime;
// without re-entry a call that is still running is not entered again.
template <class TOwner>
class CIdleClient final : public IIdleable {
 public:
  using TMember = void (TOwner::*)();
  CIdleClient(std::uint32_t rateKind, TOwner* owner, TMember member, bool allowReentry)
      : fOwner(owner), fMember(member), fAllowReentry(allowReentry) {
    CIdleManager::GetInstance().Register(this, rateKind);
  }
  ~CIdleClient() override { CIdleManager::GetInstance().Unregister(this); }
  CIdleClient(const CIdleClient&) = delete;
  CIdleClient& operator=(const CIdleClient&) = delete;

  void OnIdle() override {
    if (fRunning && !fAllowReentry) return;
    struct TRunning {
      bool& fFlag;
      bool fOld;
      ~TRunning() { fFlag = fOld; }
    } running{fRunning, fRunning};
    fRunning = true;
    (fOwner->*fMember)();
  }

 private:
  TOwner* fOwner;
  TMember fMember;
  bool fAllowReentry;
  bool fRunning = false;
};

}  // namespace NSCorvane
