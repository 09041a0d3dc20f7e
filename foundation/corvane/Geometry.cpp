/*
 * Rectangle arithmetic in floats, 32-bit integer scaling and rounding, and decoding of big-endian
 * 80-bit floating-point numbers. The rectangle methods change the object in place and build on
 * Offset and MoveTo. The integer helpers compute in 64 bits, where the product of two 32-bit
 * values fits, and then either keep the low 32 bits or saturate; callers choose between the two by
 * the function they call. Apart from DivideRoundUp, the dividing helpers need a nonzero divisor.
 */
#include "foundation/corvane/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

void TRect::Offset(float dx, float dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
}

void TRect::MoveTo(float x, float y) { Offset(x - left, y - top); }

// Nothing stops d from exceeding half the size; the edges then cross.
void TRect::Inset(float d) {
  left += d;
  top += d;
  right -= d;
  bottom -= d;
}

void TRect::InsetVertically(float d) {
  top += d;
  bottom -= d;
}

void TRect::Outset(float d) {
  left -= d;
  top -= d;
  right += d;
  bottom += d;
}

void TRect::OutsetVertically(float d) {
  top -= d;
  bottom += d;
}

void TRect::OutsetHorizontally(float d) {
  left -= d;
  right += d;
}

// A negative width or height counts as empty too, and the small tolerance absorbs float rounding.
bool TRect::IsEmpty() const { return GetWidth() < 0.00001f || GetHeight() < 0.00001f; }

// Shared edges count as inside, so a rectangle is inside itself.
bool TRect::IsInside(const TRect& other) const {
  return other.left <= left && other.top <= top && right <= other.right && bottom <= other.bottom;
}

// Rectangles that merely touch do not intersect. The edges are overwritten along the way, so a
// miss resets the whole rectangle to kEmptyRect and leaves no half-clipped result.
bool TRect::Intersect(const TRect& other) {
  top = std::max(top, other.top);
  bottom = std::min(bottom, other.bottom);
  if (!(bottom <= top)) {
    left = std::max(left, other.left);
    right = std::min(right, other.right);
    if (!(right <= left)) {
      return true;
    }
  }
  *this = kEmptyRect;
  return false;
}

// The floor covers the whole sum and so gives whole coordinates. The two single-axis versions
// round the margin alone and keep a fraction in the other rectangle's origin: origin 0.5 with
// margin 2.5 gives 3 here but 2.5 there.
void TRect::CenterIn(const TRect& other) {
  MoveTo(std::floor(other.left + (other.GetWidth() - GetWidth()) * 0.5f),
         std::floor(other.top + (other.GetHeight() - GetHeight()) * 0.5f));
}

void TRect::CenterHorizontallyIn(const TRect& other) {
  MoveTo(other.left + std::floor((other.GetWidth() - GetWidth()) * 0.5f), top);
}

void TRect::CenterVerticallyIn(const TRect& other) {
  MoveTo(left, other.top + std::floor((other.GetHeight() - GetHeight()) * 0.5f));
}

// The order decides what happens when the rectangle is larger than the bounds, because the later
// shifts win. A span of 0 to 120 in bounds 0 to 100 first moves to -20 to 100, then back to 0 to
// 120, so the overhang is at the right and bottom.
void TRect::MoveInsideKeepTopLeft(const TRect& bounds) {
  if (right > bounds.right) {
    Offset(bounds.right - right, 0);
  }
  if (bottom > bounds.bottom) {
    Offset(0, bounds.bottom - bottom);
  }
  if (left < bounds.left) {
    Offset(bounds.left - left, 0);
  }
  if (top < bounds.top) {
    Offset(0, bounds.top - top);
  }
}

// The opposite order keeps the right and bottom edges in view: the same span ends at -20 to 100.
void TRect::MoveInsideKeepBottomRight(const TRect& bounds) {
  if (left < bounds.left) {
    Offset(bounds.left - left, 0);
  }
  if (top < bounds.top) {
    Offset(0, bounds.top - top);
  }
  if (right > bounds.right) {
    Offset(bounds.right - right, 0);
  }
  if (bottom > bounds.bottom) {
    Offset(0, bounds.bottom - bottom);
  }
}

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Wraps modulo 2^32: 2^31 becomes -2^31.
std::int32_t LowBits(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(v < kInt32Min ? kInt32Min : (v > kInt32Max ? kInt32Max : v));
}

}  // namespace

std::int32_t AbsInt(std::int32_t a) {
  // The most negative value has no positive twin; it stays itself.
  return a < 0 ? LowBits(-static_cast<std::int64_t>(a)) : a;
}

// If low is greater than high, values below low give low and the rest give high.
std::int32_t Clamp(std::int32_t a, std::int32_t low, std::int32_t high) {
  if (a < low) {
    return low;
  }
  if (a < high) {
    return a;
  }
  return high;
}

std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t mode) {
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  // Rounding applies to positive quotients; negative ones are cut toward zero in all modes. With
  // kRoundUp, 7 / 2 gives 4 and -7 / 2 gives -3. The added term takes the sign of c so that it
  // enlarges the magnitude.
  if ((p > 0 && c > 0) || (p < 0 && c < 0)) {
    if (mode == kRoundHalfUp) {
      p += c / 2;
    } else if (mode == kRoundUp) {
      p += c > 0 ? c - 1 : c + 1;
    }
  }
  return LowBits(p / c);
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  return MulDivRounded(a, b, c, kRoundTowardZero);
}

std::int32_t MulDivRoundAway(std::int32_t a, std::int32_t b, std::int32_t c) {
  return MulDivRounded(a, b, c, kRoundUp);
}

// Differs from MulDiv when the quotient is too large: 65536 * 65536 / 1 gives the largest 32-bit
// value here, but wraps to 0 there.
std::int32_t MulDivSaturated(std::int32_t a, std::int32_t b, std::int32_t c) {
  return Saturate(static_cast<std::int64_t>(a) * b / c);
}

std::int32_t RoundDownToMultiple(std::int32_t a, std::int32_t m) {
  const std::int64_t r = static_cast<std::int64_t>(a) % m;
  // The remainder has the sign of a, so negative values need one more step down: -7 with m = 4 has
  // remainder -3 and gives -8. Near the lowest value, saturation can return a number that is not a
  // multiple.
  const std::int64_t result = r < 0 ? a - r - m : a - r;
  return Saturate(result);
}

std::int32_t RoundUpToMultiple(std::int32_t a, std::int32_t m) {
  const std::int64_t r = static_cast<std::int64_t>(a) % m;
  const std::int64_t result = r > 0 ? a - r + m : a - r;
  return Saturate(result);
}

std::int32_t RoundToNearestMultiple(std::int32_t a, std::int32_t m) {
  if (a == 0) {
    return 0;
  }
  // Adding half of m before cutting rounds ties away from zero: with m = 4, 6 becomes 8 and -6
  // becomes -8, while 5 becomes 4. Where the shift would leave the 32-bit range, a is cut toward
  // zero instead.
  const std::int64_t half = static_cast<std::uint32_t>(m) >> 1;
  std::int64_t t;
  if (a > 0) {
    t = a + half;
    if (t > kInt32Max) {
      t = a;
    }
  } else {
    t = a - half;
    if (m < 2 || t < kInt32Min) {
      t = a;
    }
  }
  return LowBits(t - t % m);
}

// A zero divisor is treated as 1. Quotients of mixed sign need no adjustment, since cutting toward
// zero already rounds them up: -7 / 2 gives -3.
std::int32_t DivideRoundUp(std::int32_t a, std::int32_t b) {
  if (b == 0) {
    b = 1;
  }
  std::int64_t n = a;
  if (a > 0 && b > 0) {
    n += b - 1;
  } else if (a < 0 && b < 0) {
    n += b + 1;
  }
  return LowBits(n / b);
}

// The count is in 16-bit units, not bytes. Working bytewise puts no alignment demand on the
// buffer, and a second call undoes the first.
void SwapBytes16(void* buffer, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < count; ++i) {
    std::swap(bytes[2 * i], bytes[2 * i + 1]);
  }
}

double ExtendedToDouble(const std::uint8_t bytes[10]) {
  const bool negative = (bytes[0] & 0x80) != 0;
  // The mask removes the sign bit, which leaves the 15-bit exponent.
  const int biasedExponent = ((bytes[0] << 8) & 0x7FFF) | bytes[1];
  const std::uint32_t high = (std::uint32_t(bytes[2]) << 24) | (std::uint32_t(bytes[3]) << 16) |
                             (std::uint32_t(bytes[4]) << 8) | bytes[5];
  const std::uint32_t low = (std::uint32_t(bytes[6]) << 24) | (std::uint32_t(bytes[7]) << 16) |
                            (std::uint32_t(bytes[8]) << 8) | bytes[9];
  double value;
  if (biasedExponent == 0x7FFF) {
    // The explicit integer bit takes no part: a zero fraction is infinity.
    const bool fractionZero = (high & 0x7FFFFFFFu) == 0 && low == 0;
    value = fractionZero ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  } else if (biasedExponent == 0) {
    // 2^-16383 times a mantissa below 2 is far below the smallest double.
    value = 0.0;
  } else {
    const int exponent = biasedExponent - 16383;
    // The mantissa is split into halves that each convert exactly; the low one weighs 2^32 less.
    // For 44100 the exponent is 15 and the high half 0xAC440000, which scaled by 2^-16 is 0xAC44.
    value = std::ldexp(static_cast<double>(high), exponent - 31) +
            std::ldexp(static_cast<double>(low), exponent - 63);
  }
  return negative ? -value : value;
}

std::int32_t DoubleToInt32Checked(double value) {
  // The bounds are exact in double; NaN fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) {
    NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>("");
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t ExtendedToInt32(const std::uint8_t bytes[10]) {
  return DoubleToInt32Checked(ExtendedToDouble(bytes));
}

}  // namespace NSCorvane
