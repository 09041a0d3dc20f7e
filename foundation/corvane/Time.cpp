/*
 * Takes all times from the up-time clock in nanoseconds, which makes the absolute conversions
 * identities, and derives the coarser ticks by integer division.
 */
#include "foundation/corvane/Time.h"

#include <chrono>
#include <thread>

#include "platform/system/UpTimeClock.h"

namespace NSCorvane {

void InitTimeServices() {}

TAbsoluteTime GetUpTime() { return NSLumSystem::GetUpTimeNanoseconds(); }

TAbsoluteTime GetAbsoluteTime() { return GetUpTime(); }

// The clock already counts nanoseconds, so its units are nanoseconds.
std::uint64_t ConvertAbsoluteToNanoseconds(TAbsoluteTime time) { return time; }

TAbsoluteTime ConvertNanosecondsToAbsolute(std::uint64_t nanoseconds) { return nanoseconds; }

TAbsoluteTime MicrosecondsToAbsolute(std::int64_t microseconds) {
  return ConvertNanosecondsToAbsolute(static_cast<std::uint64_t>(microseconds) * 1000u);
}

TAbsoluteTime SubtractAbsoluteTime(TAbsoluteTime first, TAbsoluteTime second) {
  // The values are unsigned, so 5 minus 8 would wrap to a huge time without this test.
  return first > second ? first - second : 0;
}

std::int64_t GetMicrosecondCount() {
  return static_cast<std::int64_t>(ConvertAbsoluteToNanoseconds(GetAbsoluteTime()) / 1000u);
}

// Both divisions truncate: 2,999,999 ns give 2999 microseconds and then 2 ms.
std::int64_t GetMillisecondCount() { return GetMicrosecondCount() / 1000; }

void SleepMilliseconds(std::int32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds <= 0 ? 1 : milliseconds));
}

void PauseMilliseconds(std::int32_t milliseconds) { SleepMilliseconds(milliseconds); }

}  // namespace NSCorvane
