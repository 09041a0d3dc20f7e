/*
 * Wraps raster pixel maps as drawable bitmaps and gives scoped access to their pixels. The
 * factories funnel a fresh map through one adoption step, which either hands its reference to a
 * CVRAMBitmap or releases it. Raster results are checked and turned into exceptions, so code that
 * holds a raw map or lock catches, releases and rethrows. The two lock classes hold a raster lock
 * for their lifetime, and addresses taken from them are valid only that long.
 * CreateBitmapWithAlpha combines these parts, reading or drawing the source and then writing alpha
 * into a new 32-bit map.
 */
#include "gui/graphics/Bitmap.h"

#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/LumRasterSupport.h"
#include "gui/graphics/Offscreen.h"

namespace NSCorvane {

namespace {

// Marked as not returning, so the switches that end in it need no value or break for an
// unsupported depth.
[[noreturn]] void RaiseUnsupportedDepth() {
  NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdException>("unsupported depth");
}

// The fields are filled by position, so their order must stay that of TImageInfo. The raster
// library's integer alpha marker becomes the bool named flag.
TImageInfo ToImageInfo(const NSLumRaster::TPixelMapInfo& info) {
  return TImageInfo{info.width, info.height, info.rowBytes, info.depth, info.hasAlpha != 0};
}

using TPixelMapFactory = NSLumRaster::IPixelMap* (NSLumRaster::ILumRaster::*)(std::uint32_t, std::uint32_t,
                                                                              NSLumRaster::TResult*);

// Takes over the caller's reference to the map. On a failed result a map that was handed back
// anyway is released before the failure is raised.
std::unique_ptr<CVRAMBitmap> AdoptNewPixelMap(NSLumRaster::IPixelMap* map, NSLumRaster::TResult result) {
  if (result != kLumRasterSuccess) {
    if (map != nullptr) map->Release();
    CheckLumRasterResult(result);
  }
  try {
    // Once this succeeds, the bitmap's destructor owns the release. If the allocation or the
    // constructor throws, the bitmap has not taken the map, so the handler below must release it.
    return std::make_unique<CVRAMBitmap>(map, true);
  } catch (...) {
    map->Release();
    throw;
  }
}

// Takes the creating method as a member pointer, so the three direct-colour factories share one
// path for errors and ownership.
std::unique_ptr<CVRAMBitmap> CreateWith(TPixelMapFactory factory, std::uint32_t width, std::uint32_t height) {
  NSLumRaster::TResult result = 1002;
  NSLumRaster::IPixelMap* map = (GetLumRaster()->*factory)(width, height, &result);
  return AdoptNewPixelMap(map, result);
}

// The pixel type selects the raster call by its size. The choice is made at compile time because
// the getters take differently typed pointers: for std::uint16_t only the 16-bit calls are
// compiled. T must be 1, 2 or 4 bytes wide, otherwise result is never set.
template <class T>
NSLumRaster::TResult GetPixelAddress(NSLumRaster::IPixelMapLock* lock, bool writable, void** outBase) {
  NSLumRaster::TResult result;
  if (writable) {
    T* pixels = nullptr;
    if constexpr (sizeof(T) == 1) result = lock->GetWritablePixels8(&pixels);
    if constexpr (sizeof(T) == 2) result = lock->GetWritablePixels16(&pixels);
    if constexpr (sizeof(T) == 4) result = lock->GetWritablePixels32(&pixels);
    *outBase = pixels;
  } else {
    const T* pixels = nullptr;
    if constexpr (sizeof(T) == 1) result = lock->GetPixels8(&pixels);
    if constexpr (sizeof(T) == 2) result = lock->GetPixels16(&pixels);
    if constexpr (sizeof(T) == 4) result = lock->GetPixels32(&pixels);
    // A read lock's pixels are only read through this scope.
    *outBase = const_cast<T*>(pixels);
  }
  return result;
}

}  // namespace

// Also runs in the CVRAMBitmap constructor. If it raises there, the destructor does not run and
// the map stays with the caller.
TImageInfo ReadPixelMapInfo(NSLumRaster::IPixelMap* pixelMap) {
  NSLumRaster::TPixelMapInfo info{};
  CheckLumRasterResult(pixelMap->GetInfo(&info));
  return ToImageInfo(info);
}

CVRAMBitmap::CVRAMBitmap(NSLumRaster::IPixelMap* pixelMap, bool ownsPixelMap)
    : fPixelMap(pixelMap), fOwnsPixelMap(ownsPixelMap ? 1 : 0), fInfo(ReadPixelMapInfo(pixelMap)) {}

CVRAMBitmap::~CVRAMBitmap() {
  // A borrowed map is left alone; its owner must keep it alive as long as this bitmap.
  if (fOwnsPixelMap != 0 && fPixelMap != nullptr) fPixelMap->Release();
  fPixelMap = nullptr;
  fOwnsPixelMap = 0;
}

TPixelSize CVRAMBitmap::GetSize() const {
  return TPixelSize{static_cast<std::int32_t>(fInfo.width), static_cast<std::int32_t>(fInfo.height)};
}

void CVRAMBitmap::Draw(CDrawContext& context, std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
                       std::int32_t height, float destinationX, float destinationY) {
  // The destination point comes before the source point, the reverse of this method's own
  // parameter order.
  CheckLumRasterResult(GetLumRaster()->DrawPixelMapScaled(
      context.GetCanvas(), fPixelMap, NSLumRaster::TFloatPoint{destinationX, destinationY},
      NSLumRaster::TFloatPoint{float(sourceX), float(sourceY)},
      NSLumRaster::TFloatSize{float(width), float(height)}));
}

void CVRAMBitmap::DrawInRect(CDrawContext& context, const NSLumRaster::TIntRect& rect) {
  CheckLumRasterResult(GetLumRaster()->DrawPixelMap(context.GetCanvas(), fPixelMap, rect));
}

std::unique_ptr<CVRAMBitmap> CreateBitmap32WithAlpha(std::uint32_t width, std::uint32_t height) {
  return CreateWith(&NSLumRaster::ILumRaster::CreatePixelMapRGBA32, width, height);
}

std::unique_ptr<CVRAMBitmap> CreateBitmap32(std::uint32_t width, std::uint32_t height) {
  return CreateWith(&NSLumRaster::ILumRaster::CreatePixelMapRGB32, width, height);
}

std::unique_ptr<CVRAMBitmap> CreateBitmap16(std::uint32_t width, std::uint32_t height) {
  return CreateWith(&NSLumRaster::ILumRaster::CreatePixelMapRGB16, width, height);
}

// The palette must hold 768 bytes. Three-byte entries are widened to four: entry 2 is read from
// bytes 6 to 8, written to bytes 8 to 10, and byte 11 becomes 255.
std::unique_ptr<CVRAMBitmap> CreatePaletteBitmap(std::uint32_t width, std::uint32_t height,
                                                 const std::uint8_t* palette) {
  std::uint8_t entries[256 * 4];
  for (int i = 0; i < 256; ++i) {
    entries[4 * i] = palette[3 * i];
    entries[4 * i + 1] = palette[3 * i + 1];
    entries[4 * i + 2] = palette[3 * i + 2];
    entries[4 * i + 3] = 255;
  }
  NSLumRaster::TResult result = 1002;
  NSLumRaster::IPixelMap* map = GetLumRaster()->CreatePalettePixelMap(width, height, entries, &result);
  return AdoptNewPixelMap(map, result);
}

// ---- CBitmapPixelLock

CBitmapPixelLock::CBitmapPixelLock(CVRAMBitmap& bitmap) { LockForReading(bitmap); }

CBitmapPixelLock::~CBitmapPixelLock() { Unlock(); }

void CBitmapPixelLock::LockForWriting(CVRAMBitmap& bitmap) { Lock(bitmap, true); }

void CBitmapPixelLock::LockForReading(CVRAMBitmap& bitmap) { Lock(bitmap, false); }

// May be called when nothing is locked. fInfo keeps its last value, so only the base address tells
// whether pixels are available.
void CBitmapPixelLock::Unlock() noexcept {
  if (fLock != nullptr) fLock->Release();
  fLock = nullptr;
  fBase = nullptr;
  fBitmap = nullptr;
}

void CBitmapPixelLock::Lock(CVRAMBitmap& bitmap, bool writable) {
  // Drops an earlier lock first, so one object can be reused for several bitmaps but holds only
  // one at a time. If locking then fails, the object stays unlocked.
  Unlock();
  fInfo = bitmap.GetInfo();
  NSLumRaster::TResult result = 1002;
  NSLumRaster::IPixelMapLock* lock = writable ? bitmap.GetPixelMap()->LockPixelsForWriting(&result)
                                              : bitmap.GetPixelMap()->LockPixels(&result);
  try {
    // Checked before the lock is used, since a failed call may have returned none.
    CheckLumRasterResult(result);
    void* base = nullptr;
    switch (fInfo.depth) {
      case 8: result = GetPixelAddress<std::uint8_t>(lock, writable, &base); break;
      case 16: result = GetPixelAddress<std::uint16_t>(lock, writable, &base); break;
      case 32: result = GetPixelAddress<std::uint32_t>(lock, writable, &base); break;
      default: RaiseUnsupportedDepth();
    }
    CheckLumRasterResult(result);
    // The members are set only after the last check. Until then the local pointer owns the lock,
    // and the handler below releases it without leaving a stale pointer for the destructor.
    fLock = lock;
    fBase = base;
    fBitmap = &bitmap;
  } catch (...) {
    if (lock != nullptr) lock->Release();
    throw;
  }
}

// ---- CCanvasPixelLock

CCanvasPixelLock::CCanvasPixelLock(CDrawContext& context) : fContext(context) {
  NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
  fLock = GetCurrentCanvas()->CreateDrawContext(&result);
  // A constructor that throws gets no destructor call, so the lock has to be released in the
  // handler here.
  try {
    CheckLumRasterResult(result);
    NSLumRaster::TPixelMapInfo info{};
    CheckLumRasterResult(fLock->GetInfo(&info));
    fInfo = ToImageInfo(info);
    switch (info.depth) {
      case 16: {
        std::uint16_t* pixels = nullptr;
        CheckLumRasterResult(fLock->GetWritablePixels16(&pixels));
        fPixels = pixels;
        break;
      }
      case 32: {
        std::uint32_t* pixels = nullptr;
        CheckLumRasterResult(fLock->GetWritablePixels32(&pixels));
        fPixels = pixels;
        break;
      }
      // Only 16 and 32 bits are accepted here; 8-bit pixels, which CBitmapPixelLock allows, raise.
      default: fPixels = nullptr; RaiseUnsupportedDepth();
    }
  } catch (...) {
    if (fLock != nullptr) fLock->Release();
    fLock = nullptr;
    throw;
  }
}

CCanvasPixelLock::~CCanvasPixelLock() {
  fPixels = nullptr;
  if (fLock != nullptr) fLock->Release();
}

// ---- CreateBitmapWithAlpha

std::shared_ptr<CVRAMBitmap> CreateBitmapWithAlpha(CVRAMBitmap& bitmap, std::uint8_t factor) {
  const TImageInfo& info = bitmap.GetInfo();
  std::shared_ptr<CVRAMBitmap> copy(CreateBitmap32WithAlpha(info.width, info.height));
  // Pixels that are already 32-bit are copied directly, so their own alpha can be scaled instead
  // of replaced.
  if (info.depth == 32) {
    CBitmapPixelLock source(bitmap);
    CBitmapPixelLock destination;
    destination.LockForWriting(*copy);
    for (std::uint32_t y = 0; y < info.height; ++y) {
      // Rows are located through the row byte count of the map in question, as source and copy may
      // be padded differently.
      const auto* from = reinterpret_cast<const std::uint32_t*>(source.GetRow(y));
      auto* to = reinterpret_cast<std::uint32_t*>(destination.GetRow(y));
      for (std::uint32_t x = 0; x < info.width; ++x) {
        // The division truncates: alpha 200 with factor 128 gives 25600 / 255 = 100. Factor 255
        // leaves alpha unchanged and 0 clears it. Colour is kept as it is because the alpha is
        // straight, not multiplied in.
        const std::uint32_t alpha = ((from[x] >> 24) * factor) / 255;
        to[x] = (alpha << 24) | (from[x] & 0x00FFFFFFu);
      }
    }
    return copy;
  }
  {
    // The inner scope ends the drawing context and the offscreen before the same pixels are locked
    // for writing below.
    COffscreen offscreen(copy.get(), TPoint(0, 0));
    CDrawContext context(&offscreen);
    context.DrawImagePart(bitmap, 0, 0, 0, 0, float(info.width), float(info.height));
  }
  CBitmapPixelLock destination;
  destination.LockForWriting(*copy);
  for (std::uint32_t y = 0; y < info.height; ++y) {
    std::uint8_t* row = destination.GetRow(y);
    // Byte 3 of a pixel is its alpha, after blue, green and red. Whatever the drawing left there
    // is overwritten, so the copy has one uniform alpha.
    for (std::uint32_t x = 0; x < info.width; ++x) row[4 * x + 3] = factor;
  }
  return copy;
}

}  // namespace NSCorvane
