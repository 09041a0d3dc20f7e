/*
 * Wraps raster canvases and system fonts, and draws the frames that views share. An offscreen gets
 * its canvas from the library root and then answers size and origin by asking that canvas. The
 * focus ring and the list-box frame inset the rectangle, open a native context for the length of
 * the call and let the platform theme draw. Failures of the library and the theme are raised as
 * exceptions.
 */
#include "gui/graphics/Offscreen.h"

#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/LumRasterSupport.h"
#include "platform/lumraster/LumTheme.h"

namespace NSCorvane {

namespace {

NSLumRaster::TFloatRect ToRasterRect(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---- COffscreen

COffscreen::COffscreen(CVRAMBitmap* bitmap, const TPoint& origin) : fBitmap(bitmap) {
  const CRegion unlimited(kUnlimitedRect);
  // Starts as an error, so a call that leaves the result unset counts as failed.
  NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
  NSLumRaster::ICanvas* canvas =
      GetLumRaster()->CreateCanvas(bitmap->GetPixelMap(), NSLumRaster::TFloatPoint{origin.x, origin.y},
                                   unlimited.GetNativeShape(), &result);
  if (result != kLumRasterSuccess) {
    // Released by hand because the check raises before the shared pointer owns the canvas.
    if (canvas != nullptr) canvas->Release();
    CheckLumRasterResult(result);
  }
  fCanvas = std::shared_ptr<NSLumRaster::ICanvas>(canvas, TLumRasterReleaser());
}

COffscreen::~COffscreen() = default;

TSize COffscreen::GetSize() const {
  NSLumRaster::TFloatSize size{};
  CheckLumRasterResult(fCanvas->GetSize(&size));
  return TSize(size.width, size.height);
}

TPoint COffscreen::GetOrigin() const {
  NSLumRaster::TFloatPoint origin{};
  CheckLumRasterResult(fCanvas->GetOrigin(&origin));
  return TPoint(origin.x, origin.y);
}

// ---- CViewFont

CViewFont::CViewFont(std::uint32_t kind) {
  if (kind < kSystemFontKindFirst || kind > kSystemFontKindLast)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdInvalidArgument>("invalid system font kind");
  // Kinds and font numbers run in parallel: kind 19860 is the first system font's number plus 4.
  const std::int32_t number =
      NSLumRaster::kFirstSystemFont + static_cast<std::int32_t>(kind - kSystemFontKindFirst);
  CheckLumRasterResult(GetLumRaster()->CreateFont(number, &fHandle));
}

NSLumRaster::TFontSpec CViewFont::GetFontSpec() const {
  return fKind == kSystemFont ? fHandle : static_cast<NSLumRaster::TFontSpec>(fDescription.data());
}

// ---- Screen

std::int32_t GetMainDisplayDepth() {
  std::int32_t bits = 32;
  CheckLumRasterResult(GetLumRaster()->GetMainDisplayDepth(&bits));
  // Every depth but 16 is reported as 32, so a display of 24 bits also gives 32.
  return bits == 16 ? 16 : 32;
}

// The trailing parentheses set all 768 palette bytes to zero.
TScreenInfo::TScreenInfo() : depth(GetMainDisplayDepth()), palette(new std::uint8_t[256 * 3]()) {}

// ---- Helpers

void DrawRectFrame(CDrawContext& context, const TRect& rect, const TRGBAColor& color, float thickness) {
  context.FrameRect(rect, color, thickness);
}

void DrawFilledRect(CDrawContext& context, const TRect& rect, const TRGBAColor& color) {
  context.FillRect(rect, color);
}

float GetFocusRingOutset() { return 3.0f; }
float GetFocusRingWidth() { return 3.0f; }

void DrawFocusRing(CDrawContext& context, const TRect& rect, float d) {
  // With d = 3 a side of exactly 6 draws nothing, as the inset would leave it empty; the negated
  // test also turns away NaN.
  if (!(rect.GetHeight() > 2 * d) || !(rect.GetWidth() > 2 * d)) return;
  TRect ring = rect;
  ring.Inset(d);
  CCGContextScope scope(context);
  ThrowIfOSError(NSLumTheme::DrawFocusRect(scope.GetCGContext(), ToRasterRect(ring), true));
}

float GetListBoxFrameOutset() {
  std::int32_t outset = 0;
  ThrowIfOSError(NSLumTheme::GetThemeMetric(NSLumTheme::kMetricListBoxFrameOutset, &outset));
  return static_cast<float>(outset);
}

void DrawListBoxFrame(CDrawContext& context, const TRect& rect, bool active, bool focused, bool fill) {
  const float o = GetListBoxFrameOutset();
  if (!(rect.GetHeight() > 2 * o) || !(rect.GetWidth() > 2 * o)) return;
  TRect inner = rect;
  inner.Inset(o);
  CCGContextScope scope(context);
  // The background goes first, so that the frame is drawn over it.
  if (fill)
    ThrowIfOSError(NSLumTheme::FillRectWithThemeBrush(
        scope.GetCGContext(), NSLumTheme::kBrushListViewBackground, ToRasterRect(inner)));
  ThrowIfOSError(NSLumTheme::DrawFrame(scope.GetCGContext(), ToRasterRect(inner), NSLumTheme::kFrameListBox,
                                       active ? 1 : 0, focused));
}

}  // namespace NSCorvane
