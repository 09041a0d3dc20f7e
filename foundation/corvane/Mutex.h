// The recursive mutex that the main thread and the audio render thread share
// (wave player, renderer, sequencer), and its scope guards. The render thread
// only ever uses CMutexTryLock and never waits.
#pragma once

#include <cstdint>
#include <memory>

#include <pthread.h>

namespace NSCorvane {

class CMutex {
 public:
  CMutex();
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;
  ~CMutex();

  void Lock();
  void Unlock();
  // True when taken; false when another thread holds it. Never blocks.
  bool TryLock();
  // Polls about once per millisecond until the timeout has passed; a
  // timeout of 0 makes exactly one attempt.
  bool TryLockFor(std::uint32_t timeoutMilliseconds);

 private:
  // Separately allocated so that the object never moves under the system's
  // mutex, and sized by the platform's own type.
  std::unique_ptr<pthread_mutex_t> fMutex;
};

// Blocks until taken; unlocks on destruction.
class CMutexLock {
 public:
  explicit CMutexLock(CMutex& mutex);
  CMutexLock(const CMutexLock&) = delete;
  CMutexLock& operator=(const CMutexLock&) = delete;
  ~CMutexLock();

 private:
  CMutex& fMutex;
};

// One attempt; unlocks on destruction only when it was taken.
class CMutexTryLock {
 public:
  explicit CMutexTryLock(CMutex& mutex);
  CMutexTryLock(const CMutexTryLock&) = delete;
  CMutexTryLock& operator=(const CMutexTryLock&) = delete;
  ~CMutexTryLock();
  bool IsLocked() const { return fTaken; }

 private:
  CMutex& fMutex;
  bool fTaken;
};

// Retries until the timeout; not being taken in time is for the caller to
// judge through IsLocked.
class CMutexTimedLock {
 public:
  CMutexTimedLock(CMutex& mutex, std::uint32_t timeoutMilliseconds);
  CMutexTimedLock(const CMutexTimedLock&) = delete;
  CMutexTimedLock& operator=(const CMutexTimedLock&) = delete;
  ~CMutexTimedLock();
  bool IsLocked() const { return fTaken; }
  std::uint32_t GetTimeoutMilliseconds() const { return fTimeoutMilliseconds; }

 private:
  CMutex& fMutex;
  bool fTaken;
  std::uint32_t fTimeoutMilliseconds;
};

}  // namespace NSCorvane
