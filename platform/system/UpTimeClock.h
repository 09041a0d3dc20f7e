// The system's up-time clock: monotonic, never set back, counting from some
// point at boot. The foundation's time services and millisecond tick sit on it.
#pragma once

#include <cstdint>

namespace NSLumSystem {

// Nanoseconds of the monotonic clock.
uint64_t GetUpTimeNanoseconds();

}  // namespace NSLumSystem
