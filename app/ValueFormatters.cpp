/*
 * Rounds numbers to the precision worth showing and joins them with a unit, and reads preset
 * numbers back from text. Integer rounding is done in 64 bits and narrowed only for the public
 * function; digits then go through the locale formatter, and most unit texts come from the
 * application's strings. Frequencies and integer milliseconds pick their unit after rounding, byte
 * sizes and sample rates before it.
 */
#include "app/ValueFormatters.h"

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NSSnipora {

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::int32_t ClampTo32(std::int64_t value) noexcept {
  return static_cast<std::int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

// Rounding in 64 bits, so that values near the 32-bit limits round up
// instead of wrapping; halves away from zero.
std::int64_t RoundToMultiple64(std::int64_t a, std::int64_t m) noexcept {
  // Works on the magnitude because integer division cuts toward zero: -150 with m 100 gives (150 +
  // 50) / 100 * 100 = 200, then -200.
  const std::int64_t magnitude = a < 0 ? -a : a;
  const std::int64_t rounded = (magnitude + m / 2) / m * m;
  return a < 0 ? -rounded : rounded;
}

std::int64_t RoundToSignificantDigits64(std::int64_t a, std::int32_t n) noexcept {
  std::int64_t v = 1;
  for (std::int32_t i = 0; i < n && v <= kInt32Max; ++i) v *= 10;
  const std::int64_t b = a / v;
  std::int64_t result = a;
  // Each pass rounds the original a, not the previous result: 1245 with n 2 has b = 12 and gives
  // 1250, then 1200, whereas rounding 1250 again would give 1300. A value of at most n digits has
  // b = 0 and skips the loop.
  for (std::int64_t previous = 1; previous <= b || -previous >= b; previous *= 10)
    result = RoundToMultiple64(a, previous * 10);
  return result;
}

TUTF16String Integer(std::int64_t value) {
  return NSTextPackageUtils::FormatLocalizedInt64(value, NSTextPackageUtils::kUseGroupingSeparators);
}
TUTF16String Decimal(double value, std::int32_t fractionDigits) {
  return NSTextPackageUtils::FormatLocalizedDouble(value, fractionDigits,
                                                   NSTextPackageUtils::kUseGroupingSeparators);
}

TUTF16String Text(std::uint16_t number) {
  return NSLumShellUtils::GetResourceString(GetApplicationStringID(number));
}
TUTF16String Template(std::uint16_t number, const TUTF16String& argument) {
  return NSTextPackageUtils::ReplacePlaceholders(Text(number), {argument});
}
TUTF16String WithUnit(const TUTF16String& number, std::uint16_t unit) { return number + u" " + Text(unit); }

// Values up to 999 as they are, above 9999 in thousands, else in thousands
// with one fraction digit.
TUTF16String Thousands(std::int64_t value) {
  return Decimal(static_cast<double>(value) / 1000.0, value > 9999 || value < -9999 ? 0 : 1);
}

}  // namespace

std::int32_t RoundToSignificantDigits(std::int32_t a, std::int32_t n) {
  // Rounding up can leave the 32-bit range: 2147483647 to three digits is 2150000000, which is
  // held to 2147483647.
  return ClampTo32(RoundToSignificantDigits64(a, n));
}

double RoundToStep(double x, double step) {
  const double q = x / step;
  if (q >= 0) return q - std::floor(q) >= 0.5 ? step * std::ceil(q) : step * std::floor(q);
  return q - std::ceil(q) > -0.5 ? step * std::ceil(q) : step * std::floor(q);
}

TUTF16String FormatTempo(std::int32_t tempo) { return Decimal(tempo / 1000.0, 3); }

TUTF16String FormatFrequency(std::int32_t f) {
  // Rounded before the unit is chosen, so 996 becomes 1000 and shows as 1.0 in kilohertz, not as
  // 1000 in hertz.
  const std::int64_t rounded = RoundToSignificantDigits64(f, 2);
  if (rounded <= 999) return Template(954, Integer(rounded));
  return Template(955, Thousands(rounded));
}

TUTF16String FormatGainDb(double g) {
  // NaN must leave here because it has no integer value; this lower bound and the cap on the next
  // line keep the conversion in range.
  if (std::isnan(g) || g < -1000.0) return Text(953);
  const double scaled = std::min(g * 1000.0, static_cast<double>(kInt32Max));
  std::int64_t m = RoundToSignificantDigits64(static_cast<std::int64_t>(scaled), 3);
  // m counts thousandths of a decibel, and smaller values are rounded again to suit the single
  // fraction digit: -0.25 goes from -250 to -300 and shows -0.3, -6.25 goes from -6250 to -6300
  // and shows -6.3. From 10 dB up the three digits stand.
  if (m >= -999 && m <= 999)
    m = RoundToMultiple64(m, 100);
  else if (m >= -9999 && m <= 9999)
    m = RoundToSignificantDigits64(m, 2);
  return Template(952, Decimal(static_cast<double>(m) / 1000.0, 1));
}

TUTF16String FormatMillisecondValue(std::int32_t t) {
  const std::int64_t rounded = RoundToSignificantDigits64(t, 2);
  if (rounded <= 999) return WithUnit(Integer(rounded), 911);
  return WithUnit(Thousands(rounded), 910);
}

TUTF16String FormatMilliseconds(float t) {
  TUTF16String number;
  if (t >= 100.0f) {
    // Held below the 64-bit range, so an infinite or huge value converts.
    const auto whole = static_cast<std::int64_t>(std::min(static_cast<double>(t), 1e18));
    number = Integer(whole / 10 * 10);
  } else if (t >= 10.0f) {
    number = Decimal(t, 0);
  } else if (t > 0.0f) {
    number = Decimal(t, 1);
  } else {
    // Zero, negative values and NaN, which fails each comparison above.
    number = u"0";
  }
  return WithUnit(number, 911);
}

TUTF16String FormatSampleRate(std::uint32_t r) {
  if (r <= 999) return Integer(r) + u" Hz";
  TUTF16String number;
  if (r % 1000 == 0)
    number = Integer(r / 1000);
  else
    number = Decimal(r / 1000.0, r % 100 != 0 ? 3 : 1);
  return number + u" kHz";
}

TUTF16String FormatSampleWidth(std::uint32_t w) {
  switch (w) {
    case 8:
    case 16:
    case 20:
    case 22:
    case 24:
    case 32: return Integer(w) + u" bits";
    default: return TUTF16String();
  }
}

TUTF16String FormatByteSize(std::int64_t s) {
  constexpr double kKilo = 1024.0, kMega = kKilo * 1024.0, kGiga = kMega * 1024.0;
  const auto size = static_cast<double>(s);
  if (size >= kGiga) return WithUnit(Decimal(RoundToStep(size / kGiga, 0.1), 1), 904);
  if (size >= kMega) return WithUnit(Decimal(RoundToStep(size / kMega, 0.1), 1), 903);
  // Rounded to tenths, then cut to a whole number: 1536 bytes give 1. The unit follows the
  // unrounded size, so 1048575 bytes stay here and come out as 1024.
  if (size >= kKilo) return WithUnit(Integer(static_cast<std::int64_t>(RoundToStep(size / kKilo, 0.1))), 902);
  if (s == 1) return u"1 " + Text(900);
  return WithUnit(Integer(s), 901);
}

std::int32_t ParsePresetValue(const TUTF16String& text, const TUTF16String& key, std::int32_t low,
                              std::int32_t high) {
  std::int64_t value = 0;
  // A plain search without word borders, so the key also matches inside a longer name that comes
  // earlier. The 0 for a missing key or unreadable number still meets the limits: with low 10 the
  // result is 10.
  const auto found = text.find(key);
  if (found != TUTF16String::npos && !NSTextPackageUtils::ParseInt64(text.substr(found + key.size()), value))
    value = 0;
  // Held to the range before it is narrowed: a value past 32 bits ends at the
  // nearer limit instead of wrapping around.
  if (value < low) return low;
  if (value < high) return static_cast<std::int32_t>(value);
  return high;
}

}  // namespace NSSnipora
