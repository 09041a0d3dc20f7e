// Image codecs and the loading of a picture resource into a bitmap of the
// display's pixel format: every picture is decoded into a 32-bit bitmap with
// alpha, which is kept when some pixel is transparent and otherwise copied
// into a writer of the display's depth. The BMP codec reads and writes
// uncompressed 24-bit files. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/corvane/Media.h"
#include "foundation/resources/ResourceID.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/ScanLineWriters.h"

namespace NSCorvane {

class CImageLib {
 public:
  CImageLib() = default;
  virtual ~CImageLib() = default;
  CImageLib(const CImageLib&) = delete;
  CImageLib& operator=(const CImageLib&) = delete;

  // The picture from the medium's position on, row by row into the writer.
  virtual void Decode(CMedia& medium, CABCScanLineWriter& writer) = 0;
  // Needs the format's colour table; none without one.
  virtual std::unique_ptr<CVRAMBitmap> DecodeTo8BitBitmap(const TPixelFormat& format, CMedia& medium);
  // Writes nothing in the base.
  virtual void Encode(CVRAMBitmap& bitmap, CMedia& medium);

  // None for a format without a writer (depths other than 8 with a colour
  // table, 16, 24 and 32) or a resource of no picture.
  static std::unique_ptr<CVRAMBitmap> LoadBitmap(CImageLib& codec, const TPixelFormat& format,
                                                 const TResourceID& resourceID);
  static void DecodeResourceImage(CImageLib& codec, CABCScanLineWriter& writer,
                                  const TResourceID& resourceID);
  // LoadBitmap's work on a picture already in a medium.
  static std::unique_ptr<CVRAMBitmap> DecodeBitmap(CImageLib& codec, const TPixelFormat& format,
                                                   CMedia& medium);
};

struct TBMPHeader {
  std::string signature = "BM";
  std::uint32_t fileSize = 0;
  std::uint32_t reserved = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t infoHeaderSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t horizontalResolution = 0;
  std::int32_t verticalResolution = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t importantColours = 0;
};

constexpr std::size_t kBMPHeaderSize = 54;
void PackBMPHeader(const TBMPHeader& header, std::uint8_t out[kBMPHeaderSize]);
TBMPHeader UnpackBMPHeader(const std::uint8_t bytes[kBMPHeaderSize]);

class CBMPLib : public CImageLib {
 public:
  // XFormatViolation for a header that is not one of a 24-bit picture of a
  // size a bitmap can have; a file cut short raises the medium's failure.
  void Decode(CMedia& medium, CABCScanLineWriter& writer) override;
  // 8-bit bitmaps raise a plain standard exception.
  void Encode(CVRAMBitmap& bitmap, CMedia& medium) override;
};

// The process-wide codecs.
CImageLib& GetPNGImageLib();
CImageLib& GetBMPImageLib();

}  // namespace NSCorvane
