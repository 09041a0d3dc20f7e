/*
 * Keeps the installed bitmap fetcher, a map of images by id index and a stack of the draw tools
 * now in use. The fetcher and the tools are held as bare pointers, so their owners must keep them
 * alive until they are replaced or popped.
 */
#include "gui/graphics/GraphicsStandIn.h"

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {
namespace {
IBitmapFetcher* gFetcher = nullptr;
std::vector<NSLumShell::IDrawTools*> gDrawContexts;
}  // namespace

void InstallBitmapFetcher(IBitmapFetcher* fetcher) noexcept { gFetcher = fetcher; }
IBitmapFetcher* GetBitmapFetcher() noexcept { return gFetcher; }

bool CImageCache::FindImage(const TBitmapID& id, TImageRef* outImage) const {
  // An entry with a null image still counts as found; outImage is untouched on a miss.
  const auto found = fImages.find(id.GetIndex());
  if (found == fImages.end()) return false;
  *outImage = found->second;
  return true;
}

void CImageCache::AddImage(const TBitmapID& id, TImageRef image) {
  // Replaces an image already stored under the index.
  fImages[id.GetIndex()] = std::move(image);
}

std::int32_t CImageCache::RemoveImage(const TBitmapID& id) {
  return static_cast<std::int32_t>(fImages.erase(id.GetIndex()));
}

TImageRef CImageLib::LoadBitmap(const TPixelFormat&, const TBitmapID&) {
  // No PNG decoder is linked yet: a picture cannot be made.
  throw NSVorlith::XUnsupportedFormat("no PNG image library");
}

void PushDrawContext(NSLumShell::IDrawTools* tools) { gDrawContexts.push_back(tools); }

void PopDrawContext() {
  if (!gDrawContexts.empty()) gDrawContexts.pop_back();
}

std::size_t GetDrawContextDepth() noexcept { return gDrawContexts.size(); }

void CloseLumRaster() noexcept {}

}  // namespace NSCorvane
