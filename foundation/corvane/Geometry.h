// View geometry in float coordinates (points, sizes, rectangles with the y axis
// growing downward), integer arithmetic with explicit rounding for sample
// positions, times and tempo scaling, and the byte helpers of the file
// readers and writers. Pure computation, safe on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace NSCorvane {

struct TPoint {
  constexpr TPoint() = default;
  constexpr TPoint(float x, float y) : x(x), y(y) {}
  // A NaN field makes two points differ.
  bool operator==(const TPoint& other) const = default;
  void Offset(float dx, float dy) {
    x += dx;
    y += dy;
  }

  float x = 0;
  float y = 0;
};

struct TSize {
  constexpr TSize() = default;
  constexpr TSize(float width, float height) : width(width), height(height) {}
  bool operator==(const TSize& other) const = default;

  float width = 0;
  float height = 0;
};

// Right and bottom are exclusive in hit tests.
struct TRect {
  constexpr TRect() = default;
  constexpr TRect(float left, float top, float right, float bottom)
      : left(left), top(top), right(right), bottom(bottom) {}
  constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
      : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}
  bool operator==(const TRect& other) const = default;

  float GetWidth() const { return right - left; }
  float GetHeight() const { return bottom - top; }
  void SetWidth(float width) { right = left + width; }
  void SetHeight(float height) { bottom = top + height; }
  void SetSize(float width, float height) {
    right = left + width;
    bottom = top + height;
  }
  void SetSize(const TSize& size) { SetSize(size.width, size.height); }
  TSize GetSize() const { return TSize(GetWidth(), GetHeight()); }
  TPoint GetTopLeft() const { return TPoint(left, top); }
  TPoint GetTopRight() const { return TPoint(right, top); }
  TPoint GetBottomLeft() const { return TPoint(left, bottom); }
  TPoint GetBottomRight() const { return TPoint(right, bottom); }

  void Offset(float dx, float dy);
  void Offset(const TPoint& delta) { Offset(delta.x, delta.y); }
  void MoveTo(float x, float y);
  void MoveTo(const TPoint& topLeft) { MoveTo(topLeft.x, topLeft.y); }
  void MoveLeft(float d) { Offset(-d, 0); }
  void MoveUp(float d) { Offset(0, -d); }
  void MoveDown(float d) { Offset(0, d); }
  void StepLeft() { Offset(-GetWidth(), 0); }
  void StepRight() { Offset(GetWidth(), 0); }
  void StepUp() { Offset(0, -GetHeight()); }
  void StepDown() { Offset(0, GetHeight()); }

  void Inset(float d);
  void InsetVertically(float d);
  void Outset(float d);
  void OutsetVertically(float d);
  void OutsetHorizontally(float d);

  // Width or height below 0.00001.
  bool IsEmpty() const;
  // Right <= left or bottom <= top, compared exactly.
  bool HasNoArea() const { return right <= left || bottom <= top; }
  bool Contains(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }
  bool Contains(const TPoint& p) const { return Contains(p.x, p.y); }
  // Lies within other; edges may coincide.
  bool IsInside(const TRect& other) const;
  // In place; an empty result sets all four edges to 0 and answers false.
  bool Intersect(const TRect& other);

  // Size is kept. CenterIn floors the resulting coordinates, the one-axis
  // versions floor only the offset from the other's edge.
  void CenterIn(const TRect& other);
  void CenterHorizontallyIn(const TRect& other);
  void CenterVerticallyIn(const TRect& other);
  // Moves without resizing into the bounds; a larger rectangle ends with its
  // top-left (or bottom-right) on the bounds.
  void MoveInsideKeepTopLeft(const TRect& bounds);
  void MoveInsideKeepBottomRight(const TRect& bounds);

  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

inline constexpr TRect kUnlimitedRect(-32767, -32767, 32767, 32767);
inline constexpr TRect kEmptyRect(0, 0, 0, 0);
inline constexpr TRect kRegionLimitRect(-32768, -32768, 32767, 32767);

struct TRGBColor8 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The about box draws with row 4, the waveform navigator with rows 0 and 1.
inline constexpr std::array<TRGBColor8, 14> kStandardColors = {{
    {255, 255, 255},
    {0, 0, 0},
    {204, 204, 204},
    {238, 238, 238},
    {119, 119, 119},
    {162, 162, 162},
    {59, 59, 59},
    {255, 0, 0},
    {0, 204, 0},
    {0, 119, 0},
    {174, 255, 185},
    {0, 0, 255},
    {255, 255, 0},
    {154, 112, 62},
}};

// ---- Integer arithmetic (32-bit arguments and results).

// Rounding of MulDivRounded; it applies only when the quotient is positive,
// a negative quotient is truncated toward zero in every mode.
inline constexpr std::int32_t kRoundTowardZero = 111;
inline constexpr std::int32_t kRoundHalfUp = 112;
inline constexpr std::int32_t kRoundUp = 113;

std::int32_t AbsInt(std::int32_t a);
// Low when a < low, else a when a < high, else high.
std::int32_t Clamp(std::int32_t a, std::int32_t low, std::int32_t high);
// a * b / c with a 64-bit product; c must not be 0. The result is the low 32
// bits of the quotient.
std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t mode);
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t MulDivRoundAway(std::int32_t a, std::int32_t b, std::int32_t c);
// The truncated quotient held to the 32-bit range.
std::int32_t MulDivSaturated(std::int32_t a, std::int32_t b, std::int32_t c);
// m must be positive.
std::int32_t RoundDownToMultiple(std::int32_t a, std::int32_t m);
std::int32_t RoundUpToMultiple(std::int32_t a, std::int32_t m);
// Halves away from zero.
std::int32_t RoundToNearestMultiple(std::int32_t a, std::int32_t m);
// Toward positive infinity; b = 0 counts as 1.
std::int32_t DivideRoundUp(std::int32_t a, std::int32_t b);

// ---- Bytes of file formats.

void SwapBytes16(void* buffer, std::size_t count);
inline std::uint8_t ToByte(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
inline bool ByteToBool(std::int32_t v) { return (v & 0xFF) != 0; }
inline std::uint8_t GetLowByte16(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
inline std::uint8_t GetHighByte16(std::int32_t v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }
inline std::uint16_t MakeWord16(std::int32_t high, std::int32_t low) {
  return static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

// The 80-bit big-endian IEEE 754 extended float of AIFF sample rates. The
// all-ones exponent gives infinity or NaN as IEEE defines them.
double ExtendedToDouble(const std::uint8_t bytes[10]);
// A double truncated toward zero; NaN, infinity and values outside the 32-bit
// range raise XFormatViolation, so a crafted header cannot make an undefined
// conversion.
std::int32_t DoubleToInt32Checked(double value);
// ExtendedToDouble, then DoubleToInt32Checked (a sample rate in whole Hz).
std::int32_t ExtendedToInt32(const std::uint8_t bytes[10]);

}  // namespace NSCorvane
