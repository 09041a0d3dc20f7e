/*
 * Checks the recursive mutex with its scoped guards, and the clock and sleep functions. Whether a
 * mutex is held is always asked from a second thread, because the holding thread could simply lock
 * it again. The timed test coordinates its threads through promises, and time is asserted mainly
 * by lower bounds, since a busy machine can make any wait longer.
 */
#include "foundation/corvane/Mutex.h"
#include "foundation/corvane/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "foundation/vorlith/Vorlith.h"

namespace {

using namespace NSCorvane;

// Asks from another thread, as the render thread would.
bool TakenByAnotherThread(CMutex& mutex) {
  // The result is ready only after the lambda has returned and its guard is gone, so the question
  // leaves the mutex as it was.
  return std::async(std::launch::async,
                    [&] {
                      CMutexTryLock attempt(mutex);
                      return attempt.IsLocked();
                    })
      .get();
}

TEST(MutexTest, TryLockOnAHeldMutexFailsAndUnlocksNothing) {
  CMutex mutex;
  {
    CMutexLock hold(mutex);
    EXPECT_FALSE(TakenByAnotherThread(mutex));
    // The failed guard's destruction released nothing of ours.
    EXPECT_FALSE(TakenByAnotherThread(mutex));
  }
  EXPECT_TRUE(TakenByAnotherThread(mutex));
}

TEST(MutexTest, IsRecursiveForTheHoldingThread) {
  CMutex mutex;
  {
    CMutexLock outer(mutex);
    {
      CMutexLock inner(mutex);
      CMutexTryLock again(mutex);
      EXPECT_TRUE(again.IsLocked());
    }
    // The inner guards gave back only their own levels; the outer one still holds.
    EXPECT_FALSE(TakenByAnotherThread(mutex));
  }
  EXPECT_TRUE(TakenByAnotherThread(mutex));
}

TEST(MutexTest, TimedLockWaitsForTheTimeoutOrTheRelease) {
  CMutex mutex;
  std::promise<void> held;
  std::promise<void> release;
  std::thread owner([&] {
    CMutexLock hold(mutex);
    held.set_value();
    release.get_future().wait();
  });
  // Without this wait the timed locks could run before the owner holds the mutex.
  held.get_future().wait();

  const std::int64_t start = GetMillisecondCount();
  {
    // A timeout of zero tries without waiting.
    CMutexTimedLock zero(mutex, 0);
    EXPECT_FALSE(zero.IsLocked());
  }
  {
    CMutexTimedLock waiting(mutex, 150);
    EXPECT_FALSE(waiting.IsLocked());
    EXPECT_EQ(waiting.GetTimeoutMilliseconds(), 150u);
  }
  EXPECT_GE(GetMillisecondCount() - start, 150);

  std::thread releaser([&] {
    SleepMilliseconds(50);
    release.set_value();
  });
  {
    CMutexTimedLock waiting(mutex, 5000);
    EXPECT_TRUE(waiting.IsLocked());
  }
  releaser.join();
  owner.join();
  EXPECT_TRUE(TakenByAnotherThread(mutex));
}

TEST(MutexTest, SystemFailuresRaiseAndGuardsSwallowThem) {
  CMutex mutex;
  // Unlocking a mutex this thread does not hold is refused by the system.
  try {
    mutex.Unlock();
    ADD_FAILURE() << "unlock of a free mutex succeeded";
  } catch (const std::exception& e) {
    EXPECT_EQ(NSVorlith::GetFailureCode(&e), 7);
  }
  // The guard's destructor finds the mutex already unlocked. It must swallow that failure, since
  // an exception leaving a destructor ends the program.
  EXPECT_NO_THROW({
    CMutexLock guard(mutex);
    mutex.Unlock();
  });
  EXPECT_TRUE(TakenByAnotherThread(mutex));
}

TEST(TimeTest, ClockConversionsAndSleeping) {
  EXPECT_EQ(ConvertAbsoluteToNanoseconds(ConvertNanosecondsToAbsolute(123456789)), 123456789u);
  EXPECT_EQ(ConvertAbsoluteToNanoseconds(MicrosecondsToAbsolute(5)), 5000u);
  EXPECT_EQ(SubtractAbsoluteTime(ConvertNanosecondsToAbsolute(900), ConvertNanosecondsToAbsolute(400)),
            ConvertNanosecondsToAbsolute(500));
  // The unsigned difference stops at zero instead of wrapping.
  EXPECT_EQ(SubtractAbsoluteTime(1, 2), 0u);
  InitTimeServices();

  std::int64_t previous = GetMillisecondCount();
  for (int i = 0; i < 10000; ++i) {
    const std::int64_t now = GetMillisecondCount();
    ASSERT_GE(now, previous);
    previous = now;
  }
  // Microseconds are read first, so the later milliseconds cannot be smaller.
  const std::int64_t micro = GetMicrosecondCount();
  const std::int64_t milli = GetMillisecondCount();
  EXPECT_LE(micro / 1000, milli);
  EXPECT_LE(milli - micro / 1000, 1000);

  // Zero and negative durations still sleep for at least one millisecond.
  for (const std::int32_t n : {0, -5, 1}) {
    const TAbsoluteTime before = GetAbsoluteTime();
    SleepMilliseconds(n);
    EXPECT_GE(ConvertAbsoluteToNanoseconds(SubtractAbsoluteTime(GetAbsoluteTime(), before)), 1000000u) << n;
  }
  const TAbsoluteTime before = GetUpTime();
  PauseMilliseconds(20);
  EXPECT_GE(ConvertAbsoluteToNanoseconds(GetUpTime() - before), 20000000u);
}

}  // namespace
