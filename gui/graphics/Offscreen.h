// Offscreens (a canvas of its own on a bitmap), the fonts of custom text, the
// screen's pixel format, and the drawing helpers that every self-drawn view
// shares: filled and framed rectangles, the focus ring and the list-box
// frame of the platform's look. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/corvane/Geometry.h"
#include "gui/graphics/DrawContext.h"
#include "platform/lumraster/LumRaster.h"

namespace NSCorvane {

class CVRAMBitmap;

class COffscreen {
 public:
  // A canvas on the bitmap, which must outlive the offscreen, whose first
  // pixel lies at the origin.
  COffscreen(CVRAMBitmap* bitmap, const TPoint& origin);
  virtual ~COffscreen();
  COffscreen(const COffscreen&) = delete;
  COffscreen& operator=(const COffscreen&) = delete;

  CVRAMBitmap* GetBitmap() const noexcept { return fBitmap; }
  CVRAMBitmap* GetImage() const noexcept { return fBitmap; }
  NSLumRaster::ICanvas* GetCanvas() const noexcept { return fCanvas.get(); }
  TSize GetSize() const;
  TPoint GetOrigin() const;

 private:
  CVRAMBitmap* fBitmap;
  std::shared_ptr<NSLumRaster::ICanvas> fCanvas;
};

// System font kinds.
constexpr std::uint32_t kSystemFontKindFirst = 19856;
constexpr std::uint32_t kSystemFontKindLast = 19861;
constexpr std::uint32_t kAboutBoxFontKind = 19858;
constexpr std::uint32_t kViewFontKind = 19860;

class CViewFont {
 public:
  static constexpr std::uint32_t kSystemFont = 49;

  // One of the system font kinds; any other raises std::invalid_argument
  // "invalid system font kind".
  explicit CViewFont(std::uint32_t kind);
  ~CViewFont() = default;

  NSLumRaster::TFontSpec GetFontSpec() const;
  std::uint32_t GetKind() const noexcept { return fKind; }

 private:
  std::uint32_t fKind = kSystemFont;
  NSLumRaster::TFontSpec fHandle = nullptr;
  std::array<std::uint8_t, 532> fDescription{};
};

// The screen's pixel format: 16 when the main display has 16 bits per pixel,
// else 32, and the palette that 8-bit bitmaps would use.
struct TScreenInfo {
  TScreenInfo();
  std::int32_t depth = 32;
  std::unique_ptr<std::uint8_t[]> palette;
};
std::int32_t GetMainDisplayDepth();

void DrawRectFrame(CDrawContext& context, const TRect& rect, const TRGBAColor& color, float thickness);
void DrawFilledRect(CDrawContext& context, const TRect& rect, const TRGBAColor& color);

float GetFocusRingOutset();
float GetFocusRingWidth();
// Draws the ring around the rectangle inset by d, when it is more than 2d in both directions.
void DrawFocusRing(CDrawContext& context, const TRect& rect, float d);
float GetListBoxFrameOutset();
void DrawListBoxFrame(CDrawContext& context, const TRect& rect, bool active, bool focused, bool fill);

}  // namespace NSCorvane
