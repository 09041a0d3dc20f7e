/*
 * Pins the edge behaviour of the rectangle, integer and 80-bit float helpers to values worked out
 * by hand. The rectangle tests change a TRect in place and compare its edges afterwards, so in a
 * chain of moves the later expectations build on the earlier ones. The integer and float tests
 * walk tables of inputs and results, with the limits of 32 bits and the special float values among
 * the rows. Conversion to double answers such special values with infinity or NaN, while
 * conversion to an integer raises XFormatViolation for them.
 */
#include "foundation/corvane/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/vorlith/Vorlith.h"

namespace {

using namespace NSCorvane;

// The comparisons allow a few units in the last place and are not fatal, so one call can report
// several wrong edges.
void ExpectRect(const TRect& r, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(r.left, left);
  EXPECT_FLOAT_EQ(r.top, top);
  EXPECT_FLOAT_EQ(r.right, right);
  EXPECT_FLOAT_EQ(r.bottom, bottom);
}

TEST(RectTest, EmptinessAndHitTests) {
  // IsEmpty works with a tolerance: a width of 0.000001 already counts as empty, although
  // HasNoArea below still sees an area in the same rectangle.
  EXPECT_TRUE(TRect(0, 0, 0.000001f, 10).IsEmpty());
  EXPECT_FALSE(TRect(0, 0, 1, 1).IsEmpty());
  EXPECT_TRUE(TRect(5, 5, 1, 10).IsEmpty());
  EXPECT_TRUE(TRect(0, 0, NAN, 0).IsEmpty());
  EXPECT_FALSE(TRect(0, 0, 0.000001f, 10).HasNoArea());
  EXPECT_TRUE(TRect(0, 0, 0, 10).HasNoArea());
  const TRect r(0, 0, 10, 10);
  // Rectangles are half open: x = 10 and y = 10 lie outside, while the corner (0, 0) lies inside.
  EXPECT_FALSE(r.Contains(10, 5));
  EXPECT_FALSE(r.Contains(TPoint(5, 10)));
  EXPECT_TRUE(r.Contains(TPoint(0, 0)));
  // IsInside accepts shared edges, so a rectangle is inside its equal.
  EXPECT_TRUE(TRect(0, 0, 10, 10).IsInside(r));
  EXPECT_FALSE(TRect(-1, 0, 10, 10).IsInside(r));
  EXPECT_TRUE(TPoint(NAN, 0) != TPoint(NAN, 0));
  EXPECT_TRUE(TSize(1, 2) == TSize(1, 2));
}

TEST(RectTest, IntersectClearsAnEmptyResult) {
  TRect a(0, 0, 10, 10);
  // The two only touch at x = 10. The receiver is set to all zeros instead of keeping the
  // zero-width strip 10, 0, 10, 10.
  EXPECT_FALSE(a.Intersect(TRect(10, 0, 20, 10)));
  ExpectRect(a, 0, 0, 0, 0);
  TRect b(0, 0, 10, 10);
  EXPECT_TRUE(b.Intersect(TRect(5, 5, 20, 20)));
  ExpectRect(b, 5, 5, 10, 10);
  TRect c(3, 0, 10, 4);
  // Here the heights only touch at y = 4; the horizontal overlap from 3 to 10 must be cleared as
  // well.
  EXPECT_FALSE(c.Intersect(TRect(0, 4, 10, 8)));
  ExpectRect(c, 0, 0, 0, 0);
}

TEST(RectTest, CentringFloorsWhereItShould) {
  TRect r(0, 0, 3, 3);
  // The free space is 7, half of it 3.5, and the position is floored to 3.
  r.CenterIn(TRect(0, 0, 10, 10));
  ExpectRect(r, 3, 3, 6, 6);
  TRect s(0, 0, 3, 3);
  // CenterIn floors the finished position: 0.5 + 3.5 = 4. Flooring the gap first would give 3.5
  // instead.
  s.CenterIn(TRect(0.5f, 0, 10.5f, 10));
  EXPECT_FLOAT_EQ(s.left, 4);
  TRect h(0, 7, 3, 10);
  // The one-axis versions floor only the gap and keep the fraction of the bounds: 0.5 + floor(3.5)
  // = 3.5. The other axis stays as it was.
  h.CenterHorizontallyIn(TRect(0.5f, 0, 10.5f, 10));
  ExpectRect(h, 3.5f, 7, 6.5f, 10);
  TRect v(1, 0, 4, 3);
  v.CenterVerticallyIn(TRect(0, 0.5f, 10, 10.5f));
  ExpectRect(v, 1, 3.5f, 4, 6.5f);
}

TEST(RectTest, MovingInsideBoundsKeepsTheSize) {
  TRect a(0, 0, 30, 30);
  // A 30-wide rectangle cannot fit into bounds 20 wide, so the name tells which corner wins: the
  // left edge lands on 5 and the right one sticks out at 35.
  a.MoveInsideKeepTopLeft(TRect(5, 5, 25, 25));
  ExpectRect(a, 5, 5, 35, 35);
  TRect b(0, 0, 30, 30);
  b.MoveInsideKeepBottomRight(TRect(5, 5, 25, 25));
  ExpectRect(b, -5, -5, 25, 25);
  TRect c(20, 22, 30, 32);
  // When it fits, only the excess is taken off: 30 - 25 = 5 to the left and 32 - 25 = 7 upwards.
  c.MoveInsideKeepTopLeft(TRect(0, 0, 25, 25));
  ExpectRect(c, 15, 15, 25, 25);
}

TEST(RectTest, EdgeOperations) {
  TRect r(10, 20, 30, 60);
  EXPECT_FLOAT_EQ(r.GetWidth(), 20);
  EXPECT_FLOAT_EQ(r.GetHeight(), 40);
  // A step moves by the rectangle's own size: 20 to the right here, then 40 down.
  r.StepRight();
  ExpectRect(r, 30, 20, 50, 60);
  r.StepDown();
  ExpectRect(r, 30, 60, 50, 100);
  r.StepLeft();
  r.StepUp();
  ExpectRect(r, 10, 20, 30, 60);
  r.MoveTo(TPoint(0, 0));
  ExpectRect(r, 0, 0, 20, 40);
  r.Inset(2);
  ExpectRect(r, 2, 2, 18, 38);
  // The outset undoes the inset before it, so the next two calls start from 0, 0, 20, 40.
  r.Outset(2);
  r.OutsetHorizontally(1);
  r.OutsetVertically(3);
  ExpectRect(r, -1, -3, 21, 43);
  // The inset gives -1, 0, 21, 40. The moves then shift x by -1 and y by -2 + 1 = -1.
  r.InsetVertically(3);
  r.MoveLeft(1);
  r.MoveUp(2);
  r.MoveDown(1);
  ExpectRect(r, -2, -1, 20, 39);
  // The top left corner (-2, -1) stays fixed, so the new bottom right is (-2 + 5, -1 + 6) = (3,
  // 5).
  r.SetSize(TSize(5, 6));
  EXPECT_TRUE(r.GetSize() == TSize(5, 6));
  EXPECT_TRUE(r.GetBottomRight() == TPoint(3, 5));
  EXPECT_TRUE(r.GetTopRight() == TPoint(3, -1));
  EXPECT_TRUE(r.GetBottomLeft() == TPoint(-2, 5));
  ExpectRect(kUnlimitedRect, -32767, -32767, 32767, 32767);
  ExpectRect(kRegionLimitRect, -32768, -32768, 32767, 32767);
  EXPECT_EQ(kStandardColors[4].red, 119);
  EXPECT_EQ(kStandardColors[13].blue, 62);
}

struct TMulDivCase {
  std::int32_t a, b, c, mode, expected;
};

TEST(IntegerArithmeticTest, MulDivRoundingModes) {
  // Half up sends ties towards positive infinity: 10.5 becomes 11 but -10.5 becomes -10. kRoundUp
  // is a ceiling, so 21 / 4 = 5.25 gives 6. The sign of the divisor counts too, and the product
  // needs more than 32 bits: 65536 * 65536 is 2^32 before the division.
  const TMulDivCase cases[] = {
      {7, 3, 2, kRoundTowardZero, 10},
      {7, 3, 2, kRoundHalfUp, 11},
      {7, 3, 4, kRoundUp, 6},
      {-7, 3, 2, kRoundHalfUp, -10},
      {-7, 3, 2, kRoundUp, -10},
      {-7, 3, 2, kRoundTowardZero, -10},
      {-7, -3, 2, kRoundHalfUp, 11},
      {7, 3, -2, kRoundHalfUp, -10},
      {-7, 3, -4, kRoundUp, 6},
      {-7, 3, -2, kRoundHalfUp, 11},
      {5, 1, 10, kRoundHalfUp, 1},
      {4, 1, 10, kRoundHalfUp, 0},
      {1, 1, 10, kRoundUp, 1},
      {0, 5, 3, kRoundUp, 0},
      {65536, 65536, 65536, kRoundTowardZero, 65536},
      {INT32_MAX, INT32_MAX, INT32_MAX, kRoundTowardZero, INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MIN, kRoundUp, INT32_MIN},
      // The quotient's low 32 bits: 2^32 wraps to 0.
      {65536, 65536, 1, kRoundTowardZero, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c, c.mode), c.expected)
        << c.a << "*" << c.b << "/" << c.c << " mode " << c.mode;
  }
  EXPECT_EQ(MulDiv(7, 3, 2), 10);
  EXPECT_EQ(MulDivRoundAway(7, 3, 4), 6);
  // The saturated form clamps the same 2^32 that MulDivRounded wraps to 0.
  EXPECT_EQ(MulDivSaturated(65536, 65536, 1), INT32_MAX);
  EXPECT_EQ(MulDivSaturated(-65536, 65536, 1), INT32_MIN);
  EXPECT_EQ(MulDivSaturated(7, 3, 2), 10);
}

struct TRoundCase {
  std::int32_t a, m, down, up, nearest;
};

TEST(IntegerArithmeticTest, RoundingToMultiples) {
  // Down and up follow the number line, so -7 goes to -9 and -6 for the multiple 3. Nearest sends
  // ties away from zero: 5 gives 10 and -5 gives -10. At the ends of the range, down and up stop
  // at the 32-bit limit, even though that is no multiple. Nearest takes the multiple that fits:
  // 2147483650 is closer to INT32_MAX but too large, so 2147483640 is returned.
  const TRoundCase cases[] = {
      {7, 3, 6, 9, 6},
      {-7, 3, -9, -6, -6},
      {7, 2, 6, 8, 8},
      {-7, 2, -8, -6, -8},
      {5, 10, 0, 10, 10},
      {-5, 10, -10, 0, -10},
      {0, 4, 0, 0, 0},
      {12, 4, 12, 12, 12},
      {INT32_MAX, 10, 2147483640, INT32_MAX, 2147483640},
      {INT32_MIN, 10, INT32_MIN, -2147483640, -2147483640},
      {-3, 1, -3, -3, -3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundDownToMultiple(c.a, c.m), c.down) << c.a << " " << c.m;
    EXPECT_EQ(RoundUpToMultiple(c.a, c.m), c.up) << c.a << " " << c.m;
    EXPECT_EQ(RoundToNearestMultiple(c.a, c.m), c.nearest) << c.a << " " << c.m;
  }
}

TEST(IntegerArithmeticTest, SmallHelpers) {
  const struct {
    // A zero divisor returns the dividend. INT32_MAX / 2 rules out adding b - 1 before dividing,
    // because that sum overflows.
    std::int32_t a, b, expected;
  } divisions[] = {{7, 2, 4}, {-7, -2, 4}, {-7, 2, -3}, {7, 0, 7}, {6, 3, 2}, {INT32_MAX, 2, 1073741824}};
  for (const auto& d : divisions) {
    EXPECT_EQ(DivideRoundUp(d.a, d.b), d.expected) << d.a << "/" << d.b;
  }
  // With the limits the wrong way round, the lower limit of 10 wins over the upper one of 0.
  EXPECT_EQ(Clamp(5, 10, 0), 10);
  EXPECT_EQ(Clamp(5, 0, 10), 5);
  EXPECT_EQ(Clamp(15, 0, 10), 10);
  EXPECT_EQ(Clamp(10, 0, 10), 10);
  EXPECT_EQ(AbsInt(-5), 5);
  // The positive value 2^31 does not fit, so the input comes back unchanged.
  EXPECT_EQ(AbsInt(INT32_MIN), INT32_MIN);
  std::uint8_t words[4] = {1, 2, 3, 4};
  // The count is in 16-bit words, so 2 covers all four bytes and gives 2, 1, 4, 3.
  SwapBytes16(words, 2);
  EXPECT_EQ(words[0], 2);
  EXPECT_EQ(words[3], 3);
  EXPECT_EQ(ToByte(0x1FF), 0xFF);
  EXPECT_FALSE(ByteToBool(0x100));
  EXPECT_EQ(GetHighByte16(0xABCD), 0xAB);
  EXPECT_EQ(GetLowByte16(0xABCD), 0xCD);
  EXPECT_EQ(MakeWord16(0x1E7, 0x128), 0xE728);
}

struct TExtendedCase {
  std::uint8_t bytes[10];
  double expected;
};

TEST(ExtendedFloatTest, ConvertsToIeeeDoubles) {
  // The bytes are big-endian: sign and exponent first, then a 64-bit mantissa with an explicit
  // leading one. For 0x400E the exponent is 16398 - 16383 = 15, so the mantissa's top 16 bits,
  // 0xAC44, read directly as 44100. A last bit of 2^-63 is lost in rounding to 1.0.
  const TExtendedCase cases[] = {
      {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
      {{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050.0},
      {{0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, 96000.0},
      {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
      {{0xBF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -1.0},
      {{0x3F, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0}, 0.75},
      {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 1}, 1.0 + std::ldexp(1.0, -63)},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      {{0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      {{0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<double>::infinity()},
      {{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<double>::infinity()},
      {{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<double>::infinity()},
      {{0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedToDouble(c.bytes), c.expected) << c.expected;
  }
  const std::uint8_t nans[][10] = {
      {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0},
      {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 1},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const auto& n : nans) {
    EXPECT_TRUE(std::isnan(ExtendedToDouble(n)));
  }
}

TEST(ExtendedFloatTest, IntegerConversionRejectsWhatHasNoInteger) {
  const std::uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ExtendedToInt32(rate), 44100);
  const std::uint8_t fraction[10] = {0x3F, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ExtendedToInt32(fraction), 0);
  const std::uint8_t crafted[][10] = {
      {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0},  // infinity
      {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0},  // NaN
      {0x40, 0x1E, 0x80, 0, 0, 0, 0, 0, 0, 0},  // 2^31
      {0xC0, 0x1E, 0x80, 0, 0, 1, 0, 0, 0, 0},  // -(2^31 + 1)
      {0x43, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0},  // 2^1024: beyond double
  };
  for (const auto& c : crafted) {
    EXPECT_THROW(ExtendedToInt32(c), NSVorlith::XFormatViolation);
  }
  // The fraction is cut off before the range counts, so 2147483647.9 still fits while 2147483648.0
  // is the first value refused.
  EXPECT_EQ(DoubleToInt32Checked(-2147483648.0), INT32_MIN);
  EXPECT_EQ(DoubleToInt32Checked(2147483647.9), INT32_MAX);
  EXPECT_EQ(DoubleToInt32Checked(-2147483648.9), INT32_MIN);
  EXPECT_EQ(DoubleToInt32Checked(-7.9), -7);
  EXPECT_THROW(DoubleToInt32Checked(2147483648.0), NSVorlith::XFormatViolation);
  EXPECT_THROW(DoubleToInt32Checked(-std::numeric_limits<double>::infinity()), NSVorlith::XFormatViolation);
}

}  // namespace
