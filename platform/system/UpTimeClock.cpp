#include "platform/system/UpTimeClock.h"

#include <ctime>

namespace NSLumSystem {

uint64_t GetUpTimeNanoseconds() {
  timespec now{};
  // CLOCK_MONOTONIC cannot fail with a valid pointer on Linux.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace NSLumSystem
