/*
 * Turns stored tempos, frequencies, gains and times into short localized texts and reads numbers
 * back out of preset texts. The frequency formatter and the integer time formatter round to two
 * significant digits first and pick unit and decimals from the rounded number, so a value that
 * rounds up across a limit already gets the larger unit. Nothing here keeps state; the unit texts
 * come from the application's string resources by number.
 */
#include "mainwindow/toolbars/FormattersStandIn.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/shell/LumShellUtils.h"

namespace NSSnipora {
namespace {

using NSTextPackageUtils::kUseGroupingSeparators;

TUTF16String String(std::uint16_t number) {
  return NSLumShellUtils::GetResourceString(GetApplicationStringID(number));
}

TUTF16String Fill(std::uint16_t number, const TUTF16String& argument) {
  return NSTextPackageUtils::ReplacePlaceholders(String(number), {argument});
}

TUTF16String Double(double value, std::int32_t digits) {
  return NSTextPackageUtils::FormatLocalizedDouble(value, digits, kUseGroupingSeparators);
}

}  // namespace

// Values with at most n digits come back unchanged. For 12345 and n = 2, v is 100 and b is 123, so
// the loop rounds to 10, 100 and 1000 and ends with 12000. Each pass rounds a itself, not the last
// result, so errors don't add up.
std::int32_t RoundToSignificantDigits(std::int32_t a, std::int32_t n) {
  std::int64_t v = 1;
  for (std::int32_t i = 0; i < n && v < (std::int64_t{1} << 40); ++i) v *= 10;
  if (std::llabs(a) < v) return a;
  const std::int64_t b = a / v;
  std::int32_t result = a;
  std::int64_t previous = 1;
  // The limit on p keeps the cast to 32 bits in range, and the second comparison with b serves
  // negative values.
  for (std::int64_t p = 10; p <= 1000000000 && (previous <= b || -previous >= b); previous = p, p *= 10)
    result = NSCorvane::RoundToNearestMultiple(a, static_cast<std::int32_t>(p));
  return result;
}

// The tempo counts in thousandths, so 120500 is formatted as 120.5.
TUTF16String FormatTempo(std::int32_t tempo) { return Double(tempo / 1000.0, 3); }

TUTF16String FormatFrequency(std::int32_t f) {
  // 1234 becomes 1200 and shows as 1.2, while 996 becomes 1000 and so takes the larger unit.
  const std::int32_t rounded = RoundToSignificantDigits(f, 2);
  if (rounded <= 999)
    return Fill(954, NSTextPackageUtils::FormatLocalizedInt64(rounded, kUseGroupingSeparators));
  if (rounded > 9999) return Fill(955, Double(rounded / 1000.0, 0));
  return Fill(955, Double(rounded / 1000.0, 1));
}

TUTF16String FormatGainDb(double g) {
  if (g < -1000) return String(953);
  // From here the gain is in thousandths; the clamp keeps the conversion to 32 bits defined for
  // huge gains.
  std::int32_t m = static_cast<std::int32_t>(std::clamp(g * 1000, -2.0e9, 2.0e9));
  m = RoundToSignificantDigits(m, 3);
  // Small gains are cut further to fit one decimal: 560 becomes 600, and 1230 becomes 1200. From
  // 10000 on, three digits already do so, as in 12300 for 12.3.
  if (m >= -999 && m <= 999)
    m = NSCorvane::RoundToNearestMultiple(m, 100);
  else if (m >= -9999 && m <= 9999)
    m = RoundToSignificantDigits(m, 2);
  return Fill(952, Double(m / 1000.0, 1));
}

TUTF16String FormatMillisecondValue(std::int32_t t) {
  const std::int32_t rounded = RoundToSignificantDigits(t, 2);
  if (rounded <= 999)
    return NSTextPackageUtils::FormatLocalizedInt64(rounded, kUseGroupingSeparators) + u" " + String(911);
  if (rounded > 9999) return Double(rounded / 1000.0, 0) + u" " + String(910);
  return Double(rounded / 1000.0, 1) + u" " + String(910);
}

TUTF16String FormatMilliseconds(float t) {
  TUTF16String text;
  // From 100 up the value is cut down to tens, not rounded: 128.7 gives 120. Zero and negative
  // times show a plain 0.
  if (t >= 100)
    text = NSTextPackageUtils::FormatLocalizedInt64(static_cast<std::int64_t>(t) / 10 * 10,
                                                    kUseGroupingSeparators);
  else if (t >= 10)
    text = Double(t, 0);
  else if (t > 0)
    text = Double(t, 1);
  else
    text = u"0";
  return text + u" " + String(911);
}

// Reads the number behind the first occurrence of key. A missing key or an unreadable number
// counts as 0, which the clamp then lifts to low if low is positive.
std::int32_t ParsePresetValue(const TUTF16String& text, const TUTF16String& key, std::int32_t low,
                              std::int32_t high) {
  std::int64_t value = 0;
  const std::size_t at = text.find(key);
  if (at != TUTF16String::npos && !NSTextPackageUtils::ParseInt64(text.substr(at + key.size()), value))
    value = 0;
  const auto clipped = static_cast<std::int32_t>(value);
  return NSCorvane::Clamp(clipped, low, high);
}

}  // namespace NSSnipora
