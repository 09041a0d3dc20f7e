// Views name their pictures by bitmap id; the process-wide bitmap fetcher
// (the application's) turns an id into an image. Beside the fetcher's
// installation this holds the image cache keyed by the id's interned index
// and the fetch that the application's fetcher makes of it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/resources/ResourceID.h"
#include "gui/graphics/Bitmap.h"

namespace NSCorvane {

class CImageLib;

struct TPixelFormat {
  // 16 when the main display runs at 16 bits per pixel, else 32.
  std::int32_t depth = 32;
  // The palette (256 entries red, green, blue) of the 8-bit writer; none is set.
  const std::uint8_t* colorTable = nullptr;
  std::int32_t reserved[2] = {0, 0};
};

using TImageRef = std::shared_ptr<CABCImage>;

class IBitmapFetcher {
 public:
  // The image, shared with the fetcher's cache; none for an empty id.
  virtual TImageRef FetchBitmap(const TPixelFormat& format, const TBitmapID& bitmapID) = 0;
  // How many cached images were dropped.
  virtual std::int32_t ReleaseBitmap(const TBitmapID& bitmapID) = 0;

 protected:
  ~IBitmapFetcher() = default;
};

struct TInstalledBitmapFetcher {
  IBitmapFetcher* fetcher = nullptr;
  TPixelFormat format;
};

// Makes the fetcher the process-wide one with the main display's depth; null
// uninstalls. Without a raster library the depth is taken as 32.
void InstallBitmapFetcher(IBitmapFetcher* fetcher);
IBitmapFetcher* GetBitmapFetcher() noexcept;
// An empty id, or no fetcher installed, gives no image and fetches nothing.
TImageRef FetchBitmap(const TBitmapID& bitmapID);
// (0, 0) without an image.
TPixelSize GetBitmapSize(const TBitmapID& bitmapID);

class CImageCache {
 public:
  static constexpr std::uint32_t kBucketCount = 1009;

  CImageCache();
  ~CImageCache();
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  // The first entry of the id's index, or none.
  TImageRef FindImage(const TBitmapID& bitmapID, bool* outFound = nullptr) const;
  // Takes the image (none is kept as none) in place of the one cached.
  void AddImage(TImageRef image, const TBitmapID& bitmapID);
  std::int32_t RemoveImage(const TBitmapID& bitmapID);
  void Clear();
  std::size_t GetCount() const noexcept { return fCount; }

 private:
  struct TEntry {
    std::uint32_t index;
    std::shared_ptr<CABCImage> image;
  };
  // The index's bits as an unsigned number, so that the indices of numbered
  // ids (bit 31 set) and of the empty id (-1) pick a bucket like any other.
  static std::uint32_t BucketOf(const TBitmapID& bitmapID) noexcept {
    return static_cast<std::uint32_t>(bitmapID.GetIndex()) % kBucketCount;
  }

  std::vector<std::unique_ptr<std::vector<TEntry>>> fBuckets;
  std::size_t fCount = 0;
};

// The application fetcher's work: a cached image when there is one; nothing
// for an empty id; XNotFound "Unknown bitmap ID type" for an id that is not
// resource-based; a PNG resource decoded by the codec for the format, any
// other resource none; the result (also none) is cached.
TImageRef FetchCachedBitmap(CImageCache& cache, CImageLib& codec, const TPixelFormat& format,
                            const TBitmapID& bitmapID);

}  // namespace NSCorvane
