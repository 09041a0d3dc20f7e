// The raster library: pixel maps of 8 (palette), 16 (5-5-5) and 32 bits (with
// and without alpha), locks on their pixels, canvases that draw rectangles,
// lines, text and pixel maps onto a pixel map or onto a view the shell is
// painting, fonts and text measuring. Built over QImage and QPainter; nothing
// of Qt shows through these interfaces except that a platform context is the
// QPainter* of a paint in progress. Main thread only.
//
// Memory layouts, binding for every pixel lock:
//   32 bits: bytes blue, green, red, alpha (the word 0xAARRGGBB), straight
//            alpha: colours are never multiplied by alpha, so a pixel written
//            through a lock is the pixel that is drawn;
//   16 bits: bit 15 zero, red in bits 10-14, green 5-9, blue 0-4;
//    8 bits: one palette index; the palette is 256 entries red, green, blue, alpha.
// New pixel maps are fully transparent (with alpha), opaque black (32 bits
// without alpha, whose alpha byte stays 255) or all zero (16 and 8 bits).
#pragma once

#include <cstdint>

#include "platform/lumcommon/LumShape.h"

namespace NSLumRaster {

using TResult = std::int32_t;

enum : TResult {
  kResultSuccess = 991,
  kResultOutOfMemory = 992,
  kResultInvalidArgument = 993,
  kResultInvariantCorrupt = 994,
  kResultIllegalCallSequence = 995,
  kResultLogicError = 996,
  kResultUnsupported = 997,
  kResultRuntimeError = 1002,
};

// The largest side of a pixel map; larger requests answer kResultInvalidArgument.
constexpr std::uint32_t kMaxPixelMapSide = 16384;

struct TPixelMapInfo {
  std::uint32_t width;
  std::uint32_t height;
  std::int64_t rowBytes;
  std::int32_t depth;     // 8, 16 or 32
  std::int32_t hasAlpha;  // 1 for 32 bits with alpha
};

struct TColor {
  std::uint8_t red, green, blue, alpha;
  friend bool operator==(const TColor&, const TColor&) = default;
};

struct TFloatPoint {
  float x, y;
};
struct TFloatSize {
  float width, height;
};
struct TFloatRect {
  float left, top, right, bottom;
};
struct TIntRect {
  std::int32_t left, top, right, bottom;
};

// A font made by ILumRaster::CreateFont; valid until the library is released.
// Any other value names the library's default font.
using TFontSpec = const void*;

// Framework font numbers of CreateFont.
constexpr std::int32_t kFirstSystemFont = 7548;
constexpr std::int32_t kLastSystemFont = 7553;

class IPixelMapLock {
 public:
  virtual TResult GetInfo(TPixelMapInfo* outInfo) = 0;
  // The getters of the map's own depth answer its pixels; the others, and the
  // writable ones of a read lock, answer kResultIllegalCallSequence.
  virtual TResult GetPixels8(const std::uint8_t** outPixels) = 0;
  virtual TResult GetPixels16(const std::uint16_t** outPixels) = 0;
  virtual TResult GetPixels32(const std::uint32_t** outPixels) = 0;
  virtual TResult GetWritablePixels8(std::uint8_t** outPixels) = 0;
  virtual TResult GetWritablePixels16(std::uint16_t** outPixels) = 0;
  virtual TResult GetWritablePixels32(std::uint32_t** outPixels) = 0;
  virtual void Release() = 0;

 protected:
  ~IPixelMapLock() = default;
};

class IPixelMap {
 public:
  virtual TResult GetInfo(TPixelMapInfo* outInfo) = 0;
  // Locks exclude neither each other nor a canvas on the map: callers keep
  // direct writes and drawing apart.
  virtual IPixelMapLock* LockPixels(TResult* outResult) = 0;
  virtual IPixelMapLock* LockPixelsForWriting(TResult* outResult) = 0;
  // Locks and canvases must be released first.
  virtual void Release() = 0;

 protected:
  ~IPixelMap() = default;
};

class IFontMetrics {
 public:
  virtual TResult GetFontMetrics(TFontSpec font, std::int32_t* outAscent, std::int32_t* outLineHeight) = 0;
  virtual TResult MeasureText(const char16_t* text, std::int32_t length, TFontSpec font,
                              std::int32_t* outWidth, std::int32_t* outHeight) = 0;
  // Only for measurers made by ILumRaster::CreateTextMeasurer; a canvas keeps its own.
  virtual void Release() = 0;

 protected:
  ~IFontMetrics() = default;
};

// The platform context behind a canvas: the QPainter* it draws with.
class IPixelAccess {
 public:
  virtual TResult GetPlatformContext(void** outContext) = 0;
  virtual void Release() = 0;

 protected:
  ~IPixelAccess() = default;
};

// Direct, writable access to a canvas's pixels; only canvases on pixel maps
// of 16 or 32 bits have one.
class IDrawContext {
 public:
  virtual TResult GetInfo(TPixelMapInfo* outInfo) = 0;
  virtual TResult GetWritablePixels8(std::uint8_t** outPixels) = 0;
  virtual TResult GetWritablePixels16(std::uint16_t** outPixels) = 0;
  virtual TResult GetWritablePixels32(std::uint32_t** outPixels) = 0;
  virtual void Release() = 0;

 protected:
  ~IDrawContext() = default;
};

// Coordinates are those of the views drawn on the canvas; the canvas's first
// pixel lies at its origin. Clips intersect with the clip in force.
class ICanvas {
 public:
  virtual void Release() = 0;
  virtual TResult SaveState() = 0;
  // Without a matching SaveState: kResultIllegalCallSequence.
  virtual TResult RestoreState() = 0;
  virtual TResult SetClipRect(const TFloatRect& rect) = 0;
  virtual TResult GetClipRect(TFloatRect* outRect) = 0;
  virtual TResult FillRect(const TFloatRect* rects, std::int32_t count, TColor color) = 0;
  virtual TResult DrawLine(TColor color, float thickness, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                           std::int32_t y2) = 0;
  virtual TResult DrawText(const char16_t* text, std::int32_t length, TFontSpec font, TColor color,
                           TFloatPoint baseline) = 0;
  // Text in a box of the font's line height and the given room, elided at the
  // end (in the middle when truncateMiddle is 1) when it is wider.
  virtual TResult DrawTextInRect(TFloatPoint topLeft, const char16_t* text, std::int32_t length,
                                 std::int32_t truncateMiddle, TFontSpec font, TColor color, float room) = 0;
  // The measurer belongs to the canvas.
  virtual TResult GetTextMeasurer(IFontMetrics** outMeasurer) = 0;
  virtual TResult GetOrigin(TFloatPoint* outOrigin) = 0;
  virtual TResult GetSize(TFloatSize* outSize) = 0;
  virtual IPixelAccess* GetPixelAccess(TResult* outResult) = 0;
  virtual IDrawContext* CreateDrawContext(TResult* outResult) = 0;

 protected:
  ~ICanvas() = default;
};

class ILumRaster {
 public:
  virtual void Release() = 0;

  virtual IPixelMap* CreatePixelMapRGBA32(std::uint32_t width, std::uint32_t height, TResult* outResult) = 0;
  virtual IPixelMap* CreatePixelMapRGB32(std::uint32_t width, std::uint32_t height, TResult* outResult) = 0;
  virtual IPixelMap* CreatePixelMapRGB16(std::uint32_t width, std::uint32_t height, TResult* outResult) = 0;
  // palette: 256 entries of red, green, blue, alpha.
  virtual IPixelMap* CreatePalettePixelMap(std::uint32_t width, std::uint32_t height,
                                           const std::uint8_t* palette, TResult* outResult) = 0;

  // A canvas on a pixel map of 16 or 32 bits whose first pixel lies at the
  // origin, clipped to the shape (none: unclipped). The map must outlive it.
  virtual ICanvas* CreateCanvas(IPixelMap* pixelMap, TFloatPoint origin, const NSLumShape::CShape* clip,
                                TResult* outResult) = 0;
  // A canvas on the QPainter* of a paint in progress, which must outlive it.
  // The painter's translation at this call places the canvas origin.
  virtual ICanvas* CreateCanvasForContext(void* platformContext, TResult* outResult) = 0;

  virtual TResult CreateFont(std::int32_t fontNumber, TFontSpec* outFont) = 0;
  virtual TResult CreateTextMeasurer(IFontMetrics** outMeasurer) = 0;

  // The source part at its own size, its top-left at the destination.
  virtual TResult DrawPixelMapScaled(ICanvas* canvas, IPixelMap* pixelMap, TFloatPoint destination,
                                     TFloatPoint sourceOrigin, TFloatSize sourceSize) = 0;
  // The whole map scaled into the rectangle.
  virtual TResult DrawPixelMap(ICanvas* canvas, IPixelMap* pixelMap, const TIntRect& rect) = 0;

  // Bits per pixel of the main screen (32 without one).
  virtual TResult GetMainDisplayDepth(std::int32_t* outDepth) = 0;

 protected:
  ~ILumRaster() = default;
};

}  // namespace NSLumRaster

// Opens the library for the interface name "ILumRaster"; any other name gives
// null and kResultInvalidArgument. Opening again after Release is allowed.
NSLumRaster::ILumRaster* LumRaster_Create(const char* interfaceName, NSLumRaster::TResult* outResult);
