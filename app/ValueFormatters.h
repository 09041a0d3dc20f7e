// Numbers as the toolbars and dialogs show them, with their units, in the
// current locale with grouping separators; and the numbers of the effect
// toolbars' preset texts read back.
#pragma once

#include "foundation/corvane/TextPackage.h"

#include <cstdint>

namespace NSSnipora {

// At most n leading digits remain, halves away from zero: 1234 -> 1200 (n 2),
// 999 -> 1000; values with fewer than n + 1 digits stay.
std::int32_t RoundToSignificantDigits(std::int32_t a, std::int32_t n);
// The nearest multiple of step, halves away from zero.
double RoundToStep(double x, double step);

TUTF16String FormatTempo(std::int32_t milliBeatsPerMinute);  // "130.000"
TUTF16String FormatFrequency(std::int32_t hertz);            // "15 Hz", "1.2 kHz", "12 kHz"
TUTF16String FormatGainDb(double decibels);  // "-6.0 dB"; below -1000 (or NaN) the silence text
TUTF16String FormatMillisecondValue(std::int32_t milliseconds);  // "45 ms", "1.2 s", "15 s"
TUTF16String FormatMilliseconds(float milliseconds);             // "120 ms", "5.5 ms", "0 ms"
TUTF16String FormatSampleRate(std::uint32_t hertz);              // "44.1 kHz", "500 Hz"
TUTF16String FormatSampleWidth(std::uint32_t bits);              // "24 bits"; unknown widths empty
TUTF16String FormatByteSize(std::int64_t bytes);                 // "1 KB", "1.5 MB"

// The integer right behind the first occurrence of key in text, 0 when there
// is none, held to low..high.
std::int32_t ParsePresetValue(const TUTF16String& text, const TUTF16String& key, std::int32_t low,
                              std::int32_t high);

}  // namespace NSSnipora
