/*
 * Wraps a recursive pthread mutex and turns failures to create, lock or unlock it into exceptions.
 * Lock waits, TryLock makes one attempt, and TryLockFor repeats TryLock between short sleeps. The
 * guards acquire in their constructors and release in their destructors. Because the mutex is
 * recursive, a thread must unlock it as often as it took it.
 */
#include "foundation/corvane/Mutex.h"

#include <cerrno>
#include <exception>

#include "foundation/corvane/Time.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {
namespace {

[[noreturn]] void RaiseMutexFailure() {
  NSVorlith::RaiseException(
      NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody()).SetException(std::exception()));
}

}  // namespace

CMutex::CMutex() : fMutex(new pthread_mutex_t()) {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) {
    RaiseMutexFailure();
  }
  int result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (result == 0) {
    result = pthread_mutex_init(fMutex.get(), &attributes);
  }
  // Runs before the result is judged, so the attributes are released on failure too; an
  // initialised mutex no longer needs them.
  pthread_mutexattr_destroy(&attributes);
  if (result != 0) {
    RaiseMutexFailure();
  }
}

CMutex::~CMutex() { pthread_mutex_destroy(fMutex.get()); }

void CMutex::Lock() {
  if (pthread_mutex_lock(fMutex.get()) != 0) {
    RaiseMutexFailure();
  }
}

void CMutex::Unlock() {
  if (pthread_mutex_unlock(fMutex.get()) != 0) {
    RaiseMutexFailure();
  }
}

bool CMutex::TryLock() {
  const int result = pthread_mutex_trylock(fMutex.get());
  if (result == 0) {
    return true;
  }
  // The owning thread does not get here, since its repeated attempt succeeds and deepens the
  // recursion.
  if (result == EBUSY) {
    return false;
  }
  RaiseMutexFailure();
}

bool CMutex::TryLockFor(std::uint32_t timeoutMilliseconds) {
  if (TryLock()) {
    return true;
  }
  // Computed after the first attempt, so an uncontended call never reads the clock here. A timeout
  // of 5 adds 5,000,000 nanoseconds.
  const auto deadline =
      static_cast<std::int64_t>(static_cast<double>(ConvertAbsoluteToNanoseconds(GetAbsoluteTime())) +
                                static_cast<double>(timeoutMilliseconds) * 1000000.0);
  for (;;) {
    if (static_cast<std::int64_t>(ConvertAbsoluteToNanoseconds(GetAbsoluteTime())) >= deadline) {
      return false;
    }
    if (TryLock()) {
      return true;
    }
    SleepMilliseconds(1);
  }
}

CMutexLock::CMutexLock(CMutex& mutex) : fMutex(mutex) { fMutex.Lock(); }

CMutexLock::~CMutexLock() {
  // An exception leaving a destructor would terminate the program, so a failed unlock ends here.
  try {
    fMutex.Unlock();
  } catch (...) {
    // A destructor has nobody to tell; the lock state is the system's now.
  }
}

CMutexTryLock::CMutexTryLock(CMutex& mutex) : fMutex(mutex), fTaken(mutex.TryLock()) {}

CMutexTryLock::~CMutexTryLock() {
  if (fTaken) {
    try {
      fMutex.Unlock();
    } catch (...) {
    }
  }
}

CMutexTimedLock::CMutexTimedLock(CMutex& mutex, std::uint32_t timeoutMilliseconds)
    : fMutex(mutex),
      fTaken(mutex.TryLockFor(timeoutMilliseconds)),
      fTimeoutMilliseconds(timeoutMilliseconds) {}

CMutexTimedLock::~CMutexTimedLock() {
  if (fTaken) {
    try {
      fMutex.Unlock();
    } catch (...) {
    }
  }
}

}  // namespace NSCorvane
