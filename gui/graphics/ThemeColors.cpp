/*
 * Brush colours and control text colours reach their bytes by two paths. A brush yields a varying
 * number of components, which are laid out as grey or RGB with or without alpha; control text
 * yields four, which go through a device colour. Both paths scale 0..1 to 0..255 and clamp at the
 * ends, and a platform error raises before a colour is returned. No state is kept, so a query asks
 * the platform afresh.
 */
#include "gui/graphics/ThemeColors.h"

#include <cmath>

#include "foundation/vorlith/ResultCodes.h"
#include "platform/lumraster/LumTheme.h"

namespace NSCorvane {

namespace {
std::uint8_t RoundedByte(float x) {
  // Adding a half before the floor rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp comes
  // before the cast because converting a float outside the byte's range is undefined.
  const float v = std::floor(x * 255 + 0.5f);
  return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v);
}
// The integer part of (x * 255 + 0.5), as the device colour conversion has it.
std::uint8_t TruncatedByte(float x) {
  const float v = x * 255 + 0.5f;
  return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

TRGBAColor ControlTextColor(std::int32_t which) {
  float c[4] = {0, 0, 0, 1};
  ThrowIfOSError(NSLumTheme::GetControlTextColor(which, c));
  return ConvertNSColorToRGBA(TDeviceColor{c[0], c[1], c[2], c[3]});
}
}  // namespace

TRGBAColor ConvertThemeComponents(const float* c, std::int32_t count) {
  // The count alone decides which components are read; any other count, 0 included, reads none and
  // gives transparent black.
  switch (count) {
    case 1: return TRGBAColor{RoundedByte(c[0]), RoundedByte(c[0]), RoundedByte(c[0]), 255};
    case 2: return TRGBAColor{RoundedByte(c[0]), RoundedByte(c[0]), RoundedByte(c[0]), RoundedByte(c[1])};
    case 3: return TRGBAColor{RoundedByte(c[0]), RoundedByte(c[1]), RoundedByte(c[2]), 255};
    case 4: return TRGBAColor{RoundedByte(c[0]), RoundedByte(c[1]), RoundedByte(c[2]), RoundedByte(c[3])};
    default: return TRGBAColor{0, 0, 0, 0};
  }
}

TRGBAColor GetThemeBrushColor(std::int32_t brush) {
  float components[4] = {0, 0, 0, 0};
  std::int32_t count = 0;
  ThrowIfOSError(NSLumTheme::GetThemeBrushColor(brush, components, &count));
  return ConvertThemeComponents(components, count);
}

TRGBAColor GetSelectionHighlightColor(bool active) {
  return GetThemeBrushColor(active ? NSLumTheme::kBrushAlternatePrimaryHighlight
                                   : NSLumTheme::kBrushSecondaryHighlight);
}

TRGBAColor ConvertNSColorToRGBA(const TDeviceColor& c) {
  return TRGBAColor{TruncatedByte(c.red), TruncatedByte(c.green), TruncatedByte(c.blue),
                    TruncatedByte(c.alpha)};
}

TRGBAColor GetCocoaControlTextColor() { return ControlTextColor(NSLumTheme::kControlText); }
TRGBAColor GetCocoaDisabledControlTextColor() { return ControlTextColor(NSLumTheme::kDisabledControlText); }
TRGBAColor GetCocoaSelectedControlTextColor() { return ControlTextColor(NSLumTheme::kSelectedControlText); }

TRGBAColor GetControlTextColor(bool enabled, bool selected) {
  // Disabled wins over selected, so (false, true) gives the disabled colour.
  if (!enabled) return GetCocoaDisabledControlTextColor();
  return selected ? GetCocoaSelectedControlTextColor() : GetCocoaControlTextColor();
}

}  // namespace NSCorvane
