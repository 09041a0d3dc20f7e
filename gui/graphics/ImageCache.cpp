/*
 * Serves bitmaps by id and keeps decoded ones in a hashed cache. FetchBitmap hands the id and the
 * format chosen at installation to the installed fetcher. FetchCachedBitmap looks in a cache
 * first, decodes on a miss and stores the outcome, even when there is no image.
 */
#include "gui/graphics/ImageCache.h"

#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/Offscreen.h"

namespace NSCorvane {

namespace {
std::unique_ptr<TInstalledBitmapFetcher> gInstalled;
}  // namespace

// Null uninstalls. The display depth is read once here, so later fetches keep this format until a
// fetcher is installed again.
void InstallBitmapFetcher(IBitmapFetcher* fetcher) {
  if (fetcher == nullptr) {
    gInstalled.reset();
    return;
  }
  auto installed = std::make_unique<TInstalledBitmapFetcher>();
  installed->fetcher = fetcher;
  try {
    installed->format.depth = GetMainDisplayDepth();
  } catch (const std::exception&) {
    // Pictures still load, at the most common depth.
    installed->format.depth = 32;
  }
  gInstalled = std::move(installed);
}

IBitmapFetcher* GetBitmapFetcher() noexcept { return gInstalled ? gInstalled->fetcher : nullptr; }

TImageRef FetchBitmap(const TBitmapID& bitmapID) {
  // Without a fetcher or an id the answer is no image, not an error.
  if (bitmapID.IsEmpty() || !gInstalled) return nullptr;
  return gInstalled->fetcher->FetchBitmap(gInstalled->format, bitmapID);
}

TPixelSize GetBitmapSize(const TBitmapID& bitmapID) {
  const TImageRef image = FetchBitmap(bitmapID);
  return image != nullptr ? image->GetSize() : TPixelSize{};
}

// ---- CImageCache

CImageCache::CImageCache() : fBuckets(kBucketCount) {}

CImageCache::~CImageCache() { Clear(); }

TImageRef CImageCache::FindImage(const TBitmapID& bitmapID, bool* outFound) const {
  // The flag separates a cached null image from a missing entry, as both return null.
  if (outFound) *outFound = false;
  if (fBuckets.empty()) return nullptr;
  const auto& bucket = fBuckets[BucketOf(bitmapID)];
  if (!bucket) return nullptr;
  const auto index = static_cast<std::uint32_t>(bitmapID.GetIndex());
  for (const TEntry& entry : *bucket)
    if (entry.index == index) {
      if (outFound) *outFound = true;
      return entry.image;
    }
  return nullptr;
}

void CImageCache::AddImage(TImageRef image, const TBitmapID& bitmapID) {
  // Clear leaves no buckets at all, so they are created again on the first addition after it.
  if (fBuckets.empty()) fBuckets.resize(kBucketCount);
  auto& bucket = fBuckets[BucketOf(bitmapID)];
  if (!bucket) bucket = std::make_unique<std::vector<TEntry>>();
  const auto index = static_cast<std::uint32_t>(bitmapID.GetIndex());
  for (TEntry& entry : *bucket)
    if (entry.index == index) {
      entry.image.reset();
      entry.image = std::move(image);
      return;
    }
  // Only new indexes reach this point, so an index has at most one entry and fCount grows by one
  // for each.
  bucket->insert(bucket->begin(), TEntry{index, std::move(image)});
  ++fCount;
}

std::int32_t CImageCache::RemoveImage(const TBitmapID& bitmapID) {
  if (fBuckets.empty()) return 0;
  auto& bucket = fBuckets[BucketOf(bitmapID)];
  if (!bucket) return 0;
  const auto index = static_cast<std::uint32_t>(bitmapID.GetIndex());
  const auto removed = std::erase_if(*bucket, [index](const TEntry& e) { return e.index == index; });
  fCount -= removed;
  // An emptied bucket goes back to null, the state lookups treat as having no entries.
  if (bucket->empty()) bucket.reset();
  return static_cast<std::int32_t>(removed);
}

void CImageCache::Clear() {
  fBuckets.clear();
  fCount = 0;
}

TImageRef FetchCachedBitmap(CImageCache& cache, CImageLib& codec, const TPixelFormat& format,
                            const TBitmapID& bitmapID) {
  // An empty id names no picture: nothing to fetch, nothing to cache.
  if (bitmapID.IsEmpty()) return nullptr;
  bool found = false;
  // Tests found and not the image, so an id known to have no picture is not looked up again.
  if (TImageRef image = cache.FindImage(bitmapID, &found); found) return image;
  if (!bitmapID.IsResourceBased())
    NSVorlith::RaiseWithMessage<NSVorlith::XNotFound>("Unknown bitmap ID type");
  TImageRef image;
  const TResourceID& resourceID = bitmapID.GetResourceID();
  if (resourceID.GetFileType() == GetPNGFileType()) image = CImageLib::LoadBitmap(codec, format, resourceID);
  // A resource of another file type is stored as a null image. If decoding throws, nothing is
  // stored and the next fetch tries again.
  cache.AddImage(image, bitmapID);
  return image;
}

}  // namespace NSCorvane
