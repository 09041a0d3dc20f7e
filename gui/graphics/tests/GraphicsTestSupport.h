// What the graphics tests share: solid bitmaps, pixel reading, and a bitmap
// fetcher that serves bitmaps made by the test under numbered ids.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>

#include "gui/graphics/Bitmap.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"

namespace NSGraphicsTest {

// The row is read as 32-bit words, so the bitmap must have that depth; x is not checked against
// the width. The lock lasts for this one pixel only.
inline std::uint32_t ReadPixel(NSCorvane::CVRAMBitmap& bitmap, std::uint32_t x, std::uint32_t y) {
  NSCorvane::CBitmapPixelLock lock(bitmap);
  return reinterpret_cast<const std::uint32_t*>(lock.GetRow(y))[x];
}

// 0xAARRGGBB of a colour.
constexpr std::uint32_t Word(const NSCorvane::TRGBAColor& c) {
  // The bytes are widened before shifting because an alpha of 255 shifted by 24 would overflow an
  // int. {10, 20, 30, 255} gives 0xFF0A141E.
  return (std::uint32_t(c.alpha) << 24) | (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) |
         c.blue;
}

inline std::unique_ptr<NSCorvane::CVRAMBitmap> MakeSolidBitmap(std::uint32_t width, std::uint32_t height,
                                                               const NSCorvane::TRGBAColor& color) {
  auto bitmap = NSCorvane::CreateBitmap32WithAlpha(width, height);
  NSCorvane::CBitmapPixelLock lock;
  lock.LockForWriting(*bitmap);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      reinterpret_cast<std::uint32_t*>(lock.GetRow(y))[x] = Word(color);
  return bitmap;
}

// The fetcher is installed for as long as it lives, and its end leaves none installed, so a test
// should hold one at a time and keep it until drawing is done.
class CTestBitmapFetcher : public NSCorvane::IBitmapFetcher {
 public:
  CTestBitmapFetcher() { NSCorvane::InstallBitmapFetcher(this); }
  ~CTestBitmapFetcher() { NSCorvane::InstallBitmapFetcher(nullptr); }

  NSCorvane::TBitmapID Add(std::unique_ptr<NSCorvane::CVRAMBitmap> bitmap) {
    const NSCorvane::TBitmapID id = NSCorvane::MakeNumberedBitmapID(fNext++);
    fBitmaps[id.GetIndex()] = std::shared_ptr<NSCorvane::CVRAMBitmap>(std::move(bitmap));
    return id;
  }
  std::int32_t ReleaseBitmap(const NSCorvane::TBitmapID& id) override {
    // Returns 1 for a known id and 0 otherwise. The map gives up its share only; an image still
    // held elsewhere stays alive.
    return std::int32_t(fBitmaps.erase(id.GetIndex()));
  }
  NSCorvane::TImageRef FetchBitmap(const NSCorvane::TPixelFormat&, const NSCorvane::TBitmapID& id) override {
    // Misses count too, so a test can prove that no fetch took place.
    ++fFetches;
    const auto found = fBitmaps.find(id.GetIndex());
    return found == fBitmaps.end() ? nullptr : found->second;
  }
  int fFetches = 0;

 private:
  std::int32_t fNext = 7000;
  std::map<std::int32_t, std::shared_ptr<NSCorvane::CVRAMBitmap>> fBitmaps;
};

}  // namespace NSGraphicsTest
