// Limits the renderers share: the output sample rates they render at, and
// holding wide frame arithmetic to the 32-bit fields that carry it.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int32_t kMinOutputRateHz = 11025;
constexpr int32_t kMaxOutputRateHz = 1000000;

inline int32_t ClampOutputRate(int64_t rateHz) {
  return static_cast<int32_t>(std::clamp<int64_t>(rateHz, kMinOutputRateHz, kMaxOutputRateHz));
}

// Frame sums of 32-bit values and their scaled doubles are exact in a double;
// the fraction, if any, is cut off.
inline int32_t HoldTo32Bits(double value) {
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}
