// The one drawing interface of self-drawing views. A view's Draw builds a
// CDrawContext on the stack from the shell's draw tools; the same context can
// be built on an offscreen, where it brings draw tools of its own, so code
// written for the screen draws unchanged into a bitmap. Canvases are found
// through a stack of canvas bindings that the application pushes when the
// shell begins drawing and pops when it ends: a screen drawing context can be
// made only inside that bracket. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/resources/ResourceID.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/Region.h"
#include "platform/lumraster/LumRaster.h"
#include "platform/lumshell/LumShell.h"

namespace NSCorvane {

class CABCImage;
class COffscreen;
class COffscreenDrawTools;
class CViewFont;

// Red, green, blue, alpha.
struct TRGBAColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  bool operator==(const TRGBAColor&) const = default;
};

// Text alignment of DrawTextInRect.
constexpr std::int32_t kTextAlignLeft = 224;
constexpr std::int32_t kTextAlignCenter = 225;
constexpr std::int32_t kTextAlignRight = 226;

struct CCanvasBinding {
  CCanvasBinding() = default;
  ~CCanvasBinding();
  CCanvasBinding(const CCanvasBinding&) = delete;
  CCanvasBinding& operator=(const CCanvasBinding&) = delete;

  NSLumShell::IDrawTools* fTools = nullptr;
  void* fContext = nullptr;
  std::int32_t fBegan = 0;
  NSLumRaster::ICanvas* fCanvas = nullptr;  // owned; none for offscreens
  COffscreen* fOffscreen = nullptr;
  std::int32_t fFailures = 0;
};

void PushDrawContext(NSLumShell::IDrawTools* tools);
void PopDrawContext();
void PushOffscreenDrawContext(COffscreen* offscreen, NSLumShell::IDrawTools* tools);
void PopOffscreenDrawContext();
// The canvas of the top binding; XIllegalCallSequence outside a drawing bracket.
NSLumRaster::ICanvas* GetCurrentCanvas();
std::size_t GetDrawContextDepth();

class TCanvasTextMeasurer {
 public:
  explicit TCanvasTextMeasurer(NSLumRaster::IFontMetrics* measurer) : fMeasurer(measurer) {}
  // (ascent, line height)
  TPixelSize GetFontMetrics(const CViewFont& font) const;
  // (width, height)
  TPixelSize MeasureText(const TUTF16String& text, const CViewFont& font) const;

 private:
  NSLumRaster::IFontMetrics* fMeasurer;
};

// Measures text where no canvas exists.
class CViewFontAndTextMeasurer {
 public:
  CViewFontAndTextMeasurer();
  virtual ~CViewFontAndTextMeasurer();
  CViewFontAndTextMeasurer(const CViewFontAndTextMeasurer&) = delete;
  CViewFontAndTextMeasurer& operator=(const CViewFontAndTextMeasurer&) = delete;

  TPixelSize GetFontMetrics(const CViewFont& font) const;
  TPixelSize MeasureText(const TUTF16String& text, const CViewFont& font) const;

 private:
  NSLumRaster::IFontMetrics* fMeasurer = nullptr;
};

class CDrawContext {
 public:
  // Screen drawing, inside the shell's drawing bracket.
  explicit CDrawContext(NSLumShell::IDrawTools* tools);
  // Offscreen drawing clipped to the region, or to the offscreen's image.
  CDrawContext(COffscreen* offscreen, const CRegion& clip);
  explicit CDrawContext(COffscreen* offscreen);
  ~CDrawContext();
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  TRect GetClipBounds() const;
  void SetClipRect(const TRect& rect);
  void FillRect(const TRect& rect, const TRGBAColor& color);
  void FrameRect(const TRect& rect, const TRGBAColor& color, float thickness);
  void DrawLine(const TRGBAColor& color, float thickness, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2);
  void DrawText(const TUTF16String& text, const CViewFont& font, const TRGBAColor& color, float x, float y);
  void DrawTextInRect(const TRect& rect, const TUTF16String& text, std::int32_t alignment,
                      std::int32_t truncationMode, const CViewFont& font, const TRGBAColor& color);
  void DrawImage(CABCImage& image, float x, float y);
  void DrawImagePart(CABCImage& image, float x, float y, float sourceX, float sourceY, float width,
                     float height);
  // An empty bitmap id draws nothing.
  void DrawBitmap(const TBitmapID& bitmapID, float x, float y);
  void DrawBitmapPart(const TBitmapID& bitmapID, float x, float y, float sourceX, float sourceY, float width,
                      float height);

  TCanvasTextMeasurer GetTextMeasurer() const;
  TPoint GetCanvasOrigin() const;
  NSLumRaster::ICanvas* GetCanvas() const noexcept { return fCanvas; }
  NSLumShell::IDrawTools* GetDrawTools() const noexcept { return fTools; }
  // None for screen drawing.
  COffscreen* GetOffscreen() const noexcept { return fOffscreen; }

 private:
  COffscreen* fOffscreen = nullptr;
  std::unique_ptr<COffscreenDrawTools> fOwnedTools;
  NSLumShell::IDrawTools* fTools = nullptr;
  NSLumRaster::ICanvas* fCanvas = nullptr;
};

// The shell's draw-tools interface on an offscreen.
class COffscreenDrawTools : public NSLumShell::IDrawTools {
 public:
  COffscreenDrawTools(COffscreen* offscreen, const CRegion& clip);
  virtual ~COffscreenDrawTools();
  COffscreenDrawTools(const COffscreenDrawTools&) = delete;
  COffscreenDrawTools& operator=(const COffscreenDrawTools&) = delete;

  NSLumShell::TResult GetUpdateRegion(NSLumShell::TUpdateRegion* outRegion) override;
  NSLumShell::TResult BeginCanvasDrawing(NSLumShell::TCanvasDrawingRecord* outRecord) override;
  NSLumShell::TResult EndCanvasDrawing() override;
  NSLumShell::TResult BeginPlatformDrawing(NSLumShell::TPlatformDrawingRecord* outRecord) override;
  NSLumShell::TResult EndPlatformDrawing() override;

 private:
  COffscreen* fOffscreen;
  CRegion fClip;
  NSLumRaster::IDrawContext* fPixelLock = nullptr;
  NSLumRaster::IPixelAccess* fPlatformAccess = nullptr;
  std::unique_ptr<class CCanvasStateScope> fStateScope;
  std::vector<NSLumShell::TIntRect> fUpdateRects;
};

// Clips to a rectangle for the scope's lifetime.
class CClipScope {
 public:
  CClipScope(CDrawContext& context, const TRect& rect);
  ~CClipScope();
  CClipScope(const CClipScope&) = delete;
  CClipScope& operator=(const CClipScope&) = delete;

  // Narrower or lower than one pixel after clipping.
  bool IsEmpty() const noexcept { return fEmpty; }

 private:
  std::unique_ptr<class CCanvasStateScope> fState;
  bool fEmpty = false;
};

// The platform context of the current canvas (its QPainter*), with its
// graphics state saved, for theme drawing.
class CCGContextScope {
 public:
  explicit CCGContextScope(CDrawContext& context);
  ~CCGContextScope();
  CCGContextScope(const CCGContextScope&) = delete;
  CCGContextScope& operator=(const CCGContextScope&) = delete;

  void* GetCGContext() const noexcept { return fContext; }

 private:
  NSLumRaster::IPixelAccess* fAccess = nullptr;
  void* fContext = nullptr;
};

class CGraphicsStateSaver {
 public:
  explicit CGraphicsStateSaver(void* platformContext);
  ~CGraphicsStateSaver();
  CGraphicsStateSaver(const CGraphicsStateSaver&) = delete;
  CGraphicsStateSaver& operator=(const CGraphicsStateSaver&) = delete;

 private:
  void* fContext;
};

}  // namespace NSCorvane
