// Value texts of the toolbars (tempos, frequencies, gains, times) in the
// current locale, and the numbers of the effect presets' texts.
#pragma once

#include <cstdint>

#include "foundation/corvane/TextPackage.h"

namespace NSSnipora {

std::int32_t RoundToSignificantDigits(std::int32_t a, std::int32_t n);
TUTF16String FormatTempo(std::int32_t tempo);
TUTF16String FormatFrequency(std::int32_t f);
TUTF16String FormatGainDb(double g);
TUTF16String FormatMillisecondValue(std::int32_t t);
TUTF16String FormatMilliseconds(float t);
std::int32_t ParsePresetValue(const TUTF16String& text, const TUTF16String& key, std::int32_t low,
                              std::int32_t high);

}  // namespace NSSnipora
