// What the application object needs of the drawing and image services until
// they exist in full: the image cache, the process-wide bitmap fetcher, the
// drawing-context stack around screen drawing, the PNG image library's loader
// and the raster library's release at exit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "gui/resources/ResourceID.h"

namespace NSLumShell {
class IDrawTools;
}

namespace NSCorvane {

// An image in memory; the full bitmaps derive from it.
class CABCImage {
 public:
  virtual ~CABCImage() = default;
};
using TImageRef = std::shared_ptr<CABCImage>;

// The pixel format a fetch asks for.
struct TPixelFormat {
  std::int32_t fDepth = 32;
};

class IBitmapFetcher {
 public:
  // The image of the id, or none.
  virtual TImageRef FetchBitmap(const TPixelFormat& format, const TBitmapID& id) = 0;
  // How many cache entries of the id were removed.
  virtual std::int32_t ReleaseBitmap(const TBitmapID& id) = 0;

 protected:
  ~IBitmapFetcher() = default;
};

void InstallBitmapFetcher(IBitmapFetcher* fetcher) noexcept;
IBitmapFetcher* GetBitmapFetcher() noexcept;

// Images by bitmap id; an entry may hold no image (a resource that is none).
class CImageCache {
 public:
  bool FindImage(const TBitmapID& id, TImageRef* outImage) const;
  void AddImage(const TBitmapID& id, TImageRef image);
  std::int32_t RemoveImage(const TBitmapID& id);

 private:
  std::map<std::int32_t, TImageRef> fImages;
};

class CImageLib {
 public:
  // Decodes the PNG resource of the id for the pixel format.
  static TImageRef LoadBitmap(const TPixelFormat& format, const TBitmapID& id);
};

// Screen drawing happens between these two: the shell's draw tools of the
// paint in progress are bound for the views' drawing contexts.
void PushDrawContext(NSLumShell::IDrawTools* tools);
void PopDrawContext();
std::size_t GetDrawContextDepth() noexcept;

// Releases the raster library at exit, if it was opened.
void CloseLumRaster() noexcept;

}  // namespace NSCorvane
