// Pictures the program draws itself: the image interface, the bitmap over a
// raster pixel map, factories of empty bitmaps per depth, and locks that give
// direct access to the pixels of a bitmap or of the canvas being drawn.
// 32-bit pixels are the bytes blue, green, red, alpha (straight), 16-bit
// pixels 5-5-5 with red on top, 8-bit pixels palette indices. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/lumraster/LumRaster.h"

namespace NSCorvane {

class CDrawContext;

struct TImageInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int64_t rowBytes = 0;
  std::int32_t depth = 0;
  bool flag = false;
};

struct TPixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const TPixelSize&) const = default;
};

class CABCImage {
 public:
  CABCImage() = default;
  virtual ~CABCImage() = default;
  CABCImage(const CABCImage&) = delete;
  CABCImage& operator=(const CABCImage&) = delete;

  virtual TPixelSize GetSize() const = 0;
  virtual void Draw(CDrawContext& context, std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
                    std::int32_t height, float destinationX, float destinationY) = 0;
  virtual void DrawInRect(CDrawContext& context, const NSLumRaster::TIntRect& rect) = 0;
};

TImageInfo ReadPixelMapInfo(NSLumRaster::IPixelMap* pixelMap);

class CVRAMBitmap : public CABCImage {
 public:
  // Reads the map's information; raises the raster failure, and then does not
  // take the map even when asked to own it.
  CVRAMBitmap(NSLumRaster::IPixelMap* pixelMap, bool ownsPixelMap);
  ~CVRAMBitmap() override;

  NSLumRaster::IPixelMap* GetPixelMap() const noexcept { return fPixelMap; }
  const TImageInfo& GetInfo() const noexcept { return fInfo; }

  TPixelSize GetSize() const override;
  void Draw(CDrawContext& context, std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
            std::int32_t height, float destinationX, float destinationY) override;
  void DrawInRect(CDrawContext& context, const NSLumRaster::TIntRect& rect) override;

 private:
  NSLumRaster::IPixelMap* fPixelMap;
  std::uint64_t fOwnsPixelMap;
  TImageInfo fInfo;
};

using TBitmapRef = std::shared_ptr<CVRAMBitmap>;

// Each makes a new bitmap that owns a fresh pixel map of that depth.
std::unique_ptr<CVRAMBitmap> CreateBitmap32WithAlpha(std::uint32_t width, std::uint32_t height);
std::unique_ptr<CVRAMBitmap> CreateBitmap32(std::uint32_t width, std::uint32_t height);
std::unique_ptr<CVRAMBitmap> CreateBitmap16(std::uint32_t width, std::uint32_t height);
// palette: 256 entries red, green, blue; handed on with alpha 255.
std::unique_ptr<CVRAMBitmap> CreatePaletteBitmap(std::uint32_t width, std::uint32_t height,
                                                 const std::uint8_t* palette);

// Direct access to a bitmap's pixels for the scope's lifetime.
class CBitmapPixelLock {
 public:
  CBitmapPixelLock() = default;
  // A read lock.
  explicit CBitmapPixelLock(CVRAMBitmap& bitmap);
  ~CBitmapPixelLock();
  CBitmapPixelLock(const CBitmapPixelLock&) = delete;
  CBitmapPixelLock& operator=(const CBitmapPixelLock&) = delete;

  // A depth other than 8, 16 or 32 raises a plain standard exception.
  void LockForWriting(CVRAMBitmap& bitmap);
  void LockForReading(CVRAMBitmap& bitmap);
  void Unlock() noexcept;

  const TImageInfo& GetInfo() const noexcept { return fInfo; }
  void* GetBaseAddress() const noexcept { return fBase; }
  std::uint8_t* GetRow(std::uint32_t row) const noexcept {
    return static_cast<std::uint8_t*>(fBase) + static_cast<std::int64_t>(row) * fInfo.rowBytes;
  }

 private:
  void Lock(CVRAMBitmap& bitmap, bool writable);

  CVRAMBitmap* fBitmap = nullptr;
  NSLumRaster::IPixelMapLock* fLock = nullptr;
  TImageInfo fInfo;
  void* fBase = nullptr;
};

// Writable access to the pixels of the canvas a drawing context draws on.
class CCanvasPixelLock {
 public:
  explicit CCanvasPixelLock(CDrawContext& context);
  ~CCanvasPixelLock();
  CCanvasPixelLock(const CCanvasPixelLock&) = delete;
  CCanvasPixelLock& operator=(const CCanvasPixelLock&) = delete;

  const TImageInfo& GetInfo() const noexcept { return fInfo; }
  void* GetPixels() const noexcept { return fPixels; }

 private:
  CDrawContext& fContext;
  NSLumRaster::IDrawContext* fLock = nullptr;
  void* fPixels = nullptr;
  TImageInfo fInfo;
};

// A 32-bit copy with alpha whose every alpha is scaled by factor / 255; other
// depths are drawn into it first and take the factor as their alpha.
std::shared_ptr<CVRAMBitmap> CreateBitmapWithAlpha(CVRAMBitmap& bitmap, std::uint8_t factor);

}  // namespace NSCorvane
