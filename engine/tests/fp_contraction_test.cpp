// Live playback and an export made by another build must compute the same
// samples, so no build may fuse a product and a sum into one rounding, even
// for a processor that can.
#include "engine/tests/MultiplyAdd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FloatingPoint, ProductsAreRoundedBeforeTheyAreAdded) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "no fused multiply-add on this processor";
#endif
  // (1 + e)(1 - e) = 1 - e^2 rounds to 1, so the sum with -1 is 0; fused it
  // would be -e^2.
  const double e = std::ldexp(1.0, -30);
  EXPECT_EQ(MultiplyAdd(1.0 + e, 1.0 - e, -1.0), 0.0);
  const float f = std::ldexp(1.0f, -13);
  EXPECT_EQ(MultiplyAdd(1.0f + f, 1.0f - f, -1.0f), 0.0f);
}

}  // namespace
