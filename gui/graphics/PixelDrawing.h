// Two facilities of custom-drawn views: a 32-bit bitmap with alpha into which
// code writes pixels directly (the waveform renderers write one anti-aliased
// span per pixel column) before it is drawn in one call, and nine-slice
// painting of a resizable frame from up to nine images (four corners, four
// edges, a centre), tiling the edges and the centre. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "foundation/resources/ResourceID.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/DrawContext.h"

class CLockableBitmap {
 public:
  // Starts fully transparent; nothing is locked.
  CLockableBitmap(std::uint32_t width, std::uint32_t height);
  ~CLockableBitmap();
  CLockableBitmap(const CLockableBitmap&) = delete;
  CLockableBitmap& operator=(const CLockableBitmap&) = delete;

  class CLockScope {
   public:
    explicit CLockScope(CLockableBitmap& bitmap);
    ~CLockScope();
    CLockScope(const CLockScope&) = delete;
    CLockScope& operator=(const CLockScope&) = delete;

   private:
    CLockableBitmap& fBitmap;
    std::int32_t fRowBytes;
  };

  void LockPixels();
  // Writes outside the bitmap, or while nothing is locked, are dropped. A
  // write replaces the pixel; its alpha counts when the bitmap is drawn.
  void SetPixel(std::int32_t x, std::int32_t y, const NSCorvane::TRGBAColor& color);
  void FillRect(const NSCorvane::TRect& rect, const NSCorvane::TRGBAColor& color);
  void DrawAntialiasedVerticalSpan(std::int32_t x, const NSCorvane::TRGBAColor& color, float y1, float y2);
  // Releases the pixel lock, then draws the whole bitmap at the point.
  void Draw(NSCorvane::CDrawContext& context, const NSCorvane::TPoint& point);

  std::uint32_t GetWidth() const noexcept { return fWidth; }
  std::uint32_t GetHeight() const noexcept { return fHeight; }
  const std::shared_ptr<NSCorvane::CVRAMBitmap>& GetBitmap() const noexcept { return fBitmap; }

 private:
  void Unlock() noexcept;
  void PutPixel(std::int32_t x, std::int32_t y, std::uint32_t word);

  std::shared_ptr<NSCorvane::CVRAMBitmap> fBitmap;
  NSLumRaster::IPixelMapLock* fLock = nullptr;
  std::uint8_t* fBase = nullptr;
  std::int32_t fRowBytes = 0;
  std::uint32_t fWidth;
  std::uint32_t fHeight;
  std::int32_t fLockCount = 0;
};

// Indices of the nine images.
enum ENineSliceIndex : std::uint32_t {
  kNineSliceTopLeft = 0,
  kNineSliceTop = 1,
  kNineSliceTopRight = 2,
  kNineSliceLeft = 3,
  kNineSliceCenter = 4,
  kNineSliceRight = 5,
  kNineSliceBottomRight = 6,
  kNineSliceBottom = 7,
  kNineSliceBottomLeft = 8,
};

struct TNineSliceImageSet {
  // A copy of the default set: nine empty ids.
  TNineSliceImageSet();
  std::array<NSCorvane::TBitmapID, 9> images;
};

// The pairs laid over the default set; an index above 8 is a programming error.
TNineSliceImageSet MakeNineSliceImageSet(
    std::initializer_list<std::pair<std::uint32_t, NSCorvane::TBitmapID>> pieces);

void DrawNineSliceFrame(NSCorvane::CDrawContext& context, const NSCorvane::TRect& rect,
                        const TNineSliceImageSet& set);
// Tiles the image along the piece (only when one side matches the image's).
void DrawTiledImage(NSCorvane::CDrawContext& context, const NSCorvane::TBitmapID& image,
                    const NSCorvane::TRect& piece);
