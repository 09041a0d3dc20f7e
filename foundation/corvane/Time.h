// Timing services over the system's up-time clock: absolute times, their
// conversions, the program's millisecond tick (idle timing, lengthy
// operations, playback, auto-repeat) and sleeping.
#pragma once

#include <cstdint>

namespace NSCorvane {

// A count of the up-time clock in its own units.
using TAbsoluteTime = std::uint64_t;

// Start-up hook of the application's entry; nothing to prepare here.
void InitTimeServices();

TAbsoluteTime GetUpTime();
TAbsoluteTime GetAbsoluteTime();
std::uint64_t ConvertAbsoluteToNanoseconds(TAbsoluteTime time);
TAbsoluteTime ConvertNanosecondsToAbsolute(std::uint64_t nanoseconds);
TAbsoluteTime MicrosecondsToAbsolute(std::int64_t microseconds);
// First minus second; 0 when the second is the later one.
TAbsoluteTime SubtractAbsoluteTime(TAbsoluteTime first, TAbsoluteTime second);

// Counts since system start, truncated.
std::int64_t GetMicrosecondCount();
std::int64_t GetMillisecondCount();

// n <= 0 sleeps 1 ms.
void SleepMilliseconds(std::int32_t milliseconds);
void PauseMilliseconds(std::int32_t milliseconds);

}  // namespace NSCorvane
