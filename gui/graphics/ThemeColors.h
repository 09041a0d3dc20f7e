// Colours of the current appearance for the program's own drawing, taken
// from the platform's theme brushes and control text colours and turned into
// red, green, blue and alpha bytes.
#pragma once

#include <cstdint>

#include "gui/graphics/DrawContext.h"

namespace NSCorvane {

// Components 0..1 of a theme colour: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
TRGBAColor ConvertThemeComponents(const float* components, std::int32_t count);
// The colour of a theme brush; a theme error raises.
TRGBAColor GetThemeBrushColor(std::int32_t brush);
TRGBAColor GetSelectionHighlightColor(bool active);

// A device RGB colour of four components 0..1.
struct TDeviceColor {
  float red, green, blue, alpha;
};
TRGBAColor ConvertNSColorToRGBA(const TDeviceColor& color);
TRGBAColor GetCocoaControlTextColor();
TRGBAColor GetCocoaDisabledControlTextColor();
TRGBAColor GetCocoaSelectedControlTextColor();
TRGBAColor GetControlTextColor(bool enabled, bool selected);

}  // namespace NSCorvane
