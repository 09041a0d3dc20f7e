// The look of the platform for the program's own drawing: focus rings, list
// box frames and their background, theme metrics and the colours of the
// current palette, all taken from the application's Qt style. Drawing calls
// take the platform context of a canvas (its QPainter*). Results are 0 on
// success and a negative status otherwise, as operating-system calls answer.
#pragma once

#include <cstdint>

#include "platform/lumraster/LumRaster.h"

namespace NSLumTheme {

using TStatus = std::int32_t;
constexpr TStatus kNoError = 0;
constexpr TStatus kParamError = -50;

// Theme metrics.
constexpr std::int32_t kMetricListBoxFrameOutset = 6;
// Theme brushes.
constexpr std::int32_t kBrushSecondaryHighlight = -4;
constexpr std::int32_t kBrushAlternatePrimaryHighlight = -5;
constexpr std::int32_t kBrushListViewBackground = 10;
constexpr std::int32_t kBrushRulerLine = 58;
// Frame kinds.
constexpr std::int32_t kFrameListBox = 1;
// Theme buttons: the small bevel button (flat panel of the zoom and scroll
// buttons and the ruler strip) and its states.
constexpr std::int32_t kThemeSmallBevelButton = 8;
constexpr std::int32_t kThemeStateInactive = 0;
constexpr std::int32_t kThemeStateActive = 1;
constexpr std::int32_t kThemeStatePressed = 2;
// Control text colours.
constexpr std::int32_t kControlText = 0;
constexpr std::int32_t kDisabledControlText = 1;
constexpr std::int32_t kSelectedControlText = 2;

TStatus SaveGraphicsState(void* context);
TStatus RestoreGraphicsState(void* context);
TStatus DrawFocusRect(void* context, const NSLumRaster::TFloatRect& rect, bool focused);
TStatus GetThemeMetric(std::int32_t metric, std::int32_t* outValue);
TStatus FillRectWithThemeBrush(void* context, std::int32_t brush, const NSLumRaster::TFloatRect& rect);
// active: 1 active, 0 inactive.
TStatus DrawFrame(void* context, const NSLumRaster::TFloatRect& rect, std::int32_t kind, std::int32_t active,
                  bool focused);
// A theme button over the rectangle, without label; value and adornment 0
// (no others are drawn).
TStatus DrawButton(void* context, const NSLumRaster::TFloatRect& rect, std::int32_t kind, std::int32_t state,
                   std::int32_t value, std::int32_t adornment);
// Components 0..1 in device RGB; *outCount of them are valid (1 grey,
// 2 grey and alpha, 3 RGB, 4 RGBA).
TStatus GetThemeBrushColor(std::int32_t brush, float outComponents[4], std::int32_t* outCount);
TStatus GetControlTextColor(std::int32_t which, float outRGBA[4]);

}  // namespace NSLumTheme
