// The PNG codec of the image libraries: feeds the PNG framework bytes from a
// medium and hands the rows it decodes to a scan-line writer. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/corvane/Media.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/ScanLineWriters.h"
#include "platform/lumpng/LumPng.h"

namespace NSCorvane {
// The framework's root, opened on first use and released at exit; a failed
// opening is raised and tried again by the next call.
NSLumPng::ILumPng* GetLumPng();
}  // namespace NSCorvane

class CLumPng : public NSCorvane::CImageLib {
 public:
  // The PNG from the medium's position to its end; raises the exception of
  // the framework's result when the decode fails, and the writer then keeps
  // whatever bitmap it began, for its destructor.
  void Decode(NSCorvane::CMedia& medium, NSCorvane::CABCScanLineWriter& writer) override;
};

class CPNGMediaByteReader final : public NSLumPng::IByteReader {
 public:
  explicit CPNGMediaByteReader(NSCorvane::CMedia& media) : fMedia(media), fStart(media.GetPosition()) {}
  NSLumPng::TResult Read(std::int64_t offset, std::int64_t length, void* destination) override;

 private:
  NSCorvane::CMedia& fMedia;
  std::int64_t fStart;
};

class CPNGScanLineWriterPixelWriter final : public NSLumPng::IPixelWriter {
 public:
  explicit CPNGScanLineWriterPixelWriter(NSCorvane::CABCScanLineWriter& writer) : fWriter(writer) {}
  NSLumPng::TResult BeginImage(std::int32_t width, std::int32_t height, std::int32_t pixelFormat) override;
  NSLumPng::TResult WriteScanLine(std::int32_t row, const std::uint8_t* bytes) override;

 private:
  NSCorvane::CABCScanLineWriter& fWriter;
  std::int32_t fPixelFormat = NSLumPng::kPixelFormatRGB;
};
