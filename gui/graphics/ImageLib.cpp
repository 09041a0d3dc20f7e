/*
 * Turns encoded pictures into bitmaps, and reads and writes the BMP format. LoadBitmap finds the
 * resource and hands it to DecodeBitmap, which runs the codec into a writer with alpha and copies
 * the rows into a second writer only when that alpha is not needed. CBMPLib plugs into the same
 * path: its Decode checks the header and the length before it begins an image, then feeds the
 * writer one row at a time. Its Encode goes the other way, from a locked bitmap to the medium.
 */
#include "gui/graphics/ImageLib.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/corvane/files/CodeModule.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

namespace {

[[noreturn]] void RaiseBadBMP() {
  NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>("not a 24-bit BMP picture");
}

// Low byte first whatever the host's byte order, and with no alignment needed of p: 0x1234 is
// stored as 34 12.
void Store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void Store32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint16_t Load16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Load32(const std::uint8_t* p) {
  // Each byte is widened before its shift, because a byte of 128 or more shifted left by 24 would
  // not fit a signed int.
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, a width
// of 4 takes exactly 12.
std::uint32_t BMPRowBytes(std::uint32_t width) { return (width * 3 + 3) & ~3u; }

// Null means that the format has no writer, which DecodeBitmap passes on as no bitmap. Depth 24
// shares the 32-bit writer.
std::unique_ptr<CABCScanLineWriter> MakeWriterForDepth(const TPixelFormat& format) {
  switch (format.depth) {
    case 8:
      if (format.colorTable == nullptr) return nullptr;
      return std::make_unique<C8NoDitherScanLineWriter>(format.colorTable);
    case 16: return std::make_unique<C16ErrorDiffusionScanLineWriter>();
    case 24:
    case 32: return std::make_unique<C32ScanLineWriter>();
    default: return nullptr;
  }
}

}  // namespace

// ---- CImageLib

std::unique_ptr<CVRAMBitmap> CImageLib::DecodeTo8BitBitmap(const TPixelFormat& format, CMedia& medium) {
  if (format.colorTable == nullptr) return nullptr;
  C8NoDitherScanLineWriter writer(format.colorTable);
  Decode(medium, writer);
  return writer.TakeBitmap();
}

void CImageLib::Encode(CVRAMBitmap&, CMedia&) {}

std::unique_ptr<CVRAMBitmap> CImageLib::DecodeBitmap(CImageLib& codec, const TPixelFormat& format,
                                                     CMedia& medium) {
  CRGBAScanLineWriter decoded;
  codec.Decode(medium, decoded);
  // This comes before the depth is looked at, so a picture with transparency is returned even for
  // a format that has no writer.
  if (decoded.HasAlpha()) return decoded.TakeBitmap();
  std::unique_ptr<CVRAMBitmap> rgba = decoded.TakeBitmap();
  std::unique_ptr<CABCScanLineWriter> writer = MakeWriterForDepth(format);
  if (!writer || !rgba) return nullptr;
  // Declared after the bitmap, so the lock is destroyed first, also when a write throws.
  CBitmapPixelLock lock(*rgba);
  const TImageInfo& info = lock.GetInfo();
  writer->BeginImage(info.width, info.height);
  for (std::uint32_t y = 0; y < info.height; ++y)
    writer->WriteBGRA(static_cast<std::int32_t>(y), static_cast<std::int32_t>(info.width), lock.GetRow(y));
  std::unique_ptr<CVRAMBitmap> result = writer->TakeBitmap();
  lock.Unlock();
  return result;
}

// A missing resource raises XNotFound here, where LoadBitmap returns null. The rows go straight to
// the caller's writer, with no conversion to a display depth.
void CImageLib::DecodeResourceImage(CImageLib& codec, CABCScanLineWriter& writer,
                                    const TResourceID& resourceID) {
  COpenResourceFile resources;
  std::unique_ptr<COwnedMemoryMedia> medium = resources.LoadResource(resourceID);
  if (!medium)
    NSVorlith::RaiseException(
        NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody()).SetException(NSVorlith::XNotFound()));
  codec.Decode(*medium, writer);
}

std::unique_ptr<CVRAMBitmap> CImageLib::LoadBitmap(CImageLib& codec, const TPixelFormat& format,
                                                   const TResourceID& resourceID) {
  COpenResourceFile resources;
  std::unique_ptr<COwnedMemoryMedia> medium = resources.LoadResource(resourceID);
  if (!medium) return nullptr;
  return DecodeBitmap(codec, format, *medium);
}

// ---- BMP

void PackBMPHeader(const TBMPHeader& h, std::uint8_t out[kBMPHeaderSize]) {
  out[0] = h.signature.size() > 0 ? std::uint8_t(h.signature[0]) : 0;
  out[1] = h.signature.size() > 1 ? std::uint8_t(h.signature[1]) : 0;
  Store32(out + 2, h.fileSize);
  Store32(out + 6, h.reserved);
  Store32(out + 10, h.dataOffset);
  Store32(out + 14, h.infoHeaderSize);
  Store32(out + 18, std::uint32_t(h.width));
  Store32(out + 22, std::uint32_t(h.height));
  Store16(out + 26, h.planes);
  Store16(out + 28, h.bitsPerPixel);
  Store32(out + 30, h.compression);
  Store32(out + 34, h.imageSize);
  Store32(out + 38, std::uint32_t(h.horizontalResolution));
  Store32(out + 42, std::uint32_t(h.verticalResolution));
  Store32(out + 46, h.coloursUsed);
  Store32(out + 50, h.importantColours);
}

TBMPHeader UnpackBMPHeader(const std::uint8_t b[kBMPHeaderSize]) {
  TBMPHeader h;
  // Builds a string of two characters even when a byte is zero, so Decode compares both bytes with
  // BM.
  h.signature = std::string{char(b[0]), char(b[1])};
  h.fileSize = Load32(b + 2);
  h.reserved = Load32(b + 6);
  h.dataOffset = Load32(b + 10);
  h.infoHeaderSize = Load32(b + 14);
  h.width = std::int32_t(Load32(b + 18));
  h.height = std::int32_t(Load32(b + 22));
  h.planes = Load16(b + 26);
  h.bitsPerPixel = Load16(b + 28);
  h.compression = Load32(b + 30);
  h.imageSize = Load32(b + 34);
  h.horizontalResolution = std::int32_t(Load32(b + 38));
  h.verticalResolution = std::int32_t(Load32(b + 42));
  h.coloursUsed = Load32(b + 46);
  h.importantColours = Load32(b + 50);
  return h;
}

void CBMPLib::Decode(CMedia& medium, CABCScanLineWriter& writer) {
  const std::int64_t start = medium.GetPosition();
  std::uint8_t bytes[kBMPHeaderSize];
  medium.ReadAt(start, kBMPHeaderSize, bytes);
  const TBMPHeader h = UnpackBMPHeader(bytes);
  // The signs are tested before the casts, as a negative side would turn into a huge unsigned one.
  // Files stored top row first carry a negative height and are refused here.
  if (h.signature != "BM" || h.bitsPerPixel != 24 || h.compression != 0 || h.width <= 0 || h.height <= 0 ||
      std::uint32_t(h.width) > NSLumRaster::kMaxPixelMapSide ||
      std::uint32_t(h.height) > NSLumRaster::kMaxPixelMapSide)
    RaiseBadBMP();
  const auto width = std::uint32_t(h.width), height = std::uint32_t(h.height);
  const std::uint32_t rowBytes = BMPRowBytes(width);
  // The whole pixel block must be there before a bitmap is made for it.
  if (medium.GetSize() - start - std::int64_t(h.dataOffset) < std::int64_t(rowBytes) * height) RaiseBadBMP();
  writer.BeginImage(width, height);
  std::vector<std::uint8_t> row(rowBytes);
  for (std::uint32_t i = 0; i < height; ++i) {
    // The data offset counts from where the picture starts, not from the start of the medium. The
    // 64-bit sums keep large offsets from wrapping.
    medium.ReadAt(start + std::int64_t(h.dataOffset) + std::int64_t(i) * rowBytes, rowBytes, row.data());
    // The file holds the bottom row first: with a height of 3, row 0 of the file is written as row
    // 2.
    writer.WriteBGR(std::int32_t(height - 1 - i), std::int32_t(width), row.data());
  }
}

void CBMPLib::Encode(CVRAMBitmap& bitmap, CMedia& medium) {
  CBitmapPixelLock lock(bitmap);
  const TImageInfo& info = lock.GetInfo();
  if (info.depth == 8)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdException>(
        "8-bit bitmaps are not supported");
  const std::uint32_t w = info.width, h = info.height, rowBytes = BMPRowBytes(w);
  TBMPHeader header;
  header.fileSize = std::uint32_t(kBMPHeaderSize + std::uint64_t(h) * rowBytes);
  header.dataOffset = kBMPHeaderSize;
  header.infoHeaderSize = 40;
  header.width = std::int32_t(w);
  header.height = std::int32_t(h);
  header.planes = 1;
  header.bitsPerPixel = 24;
  header.horizontalResolution = 1000;
  header.verticalResolution = 1000;
  std::uint8_t bytes[kBMPHeaderSize];
  PackBMPHeader(header, bytes);
  medium.Write(kBMPHeaderSize, bytes);
  std::vector<std::uint8_t> row(rowBytes);
  for (std::uint32_t i = 0; i < h; ++i) {
    const std::uint8_t* from = lock.GetRow(h - 1 - i);
    std::fill(row.begin(), row.end(), 0);
    for (std::uint32_t x = 0; x < w; ++x) {
      // Five bits per channel with blue lowest, moved to the top of each byte: 31 becomes 248, so
      // white does not reach 255.
      if (info.depth == 16) {
        std::uint16_t v;
        std::memcpy(&v, from + 2 * x, 2);
        row[3 * x] = std::uint8_t((v & 31) << 3);
        row[3 * x + 1] = std::uint8_t(((v >> 5) & 31) << 3);
        row[3 * x + 2] = std::uint8_t(((v >> 10) & 31) << 3);
      } else if (info.depth == 32) {
        row[3 * x] = from[4 * x];
        row[3 * x + 1] = from[4 * x + 1];
        row[3 * x + 2] = from[4 * x + 2];
      } else {
        // Any other depth is taken to hold three bytes per pixel in the file's order already, so
        // one copy does the row and the break leaves the pixel loop.
        std::memcpy(row.data(), from, std::size_t(w) * 3);
        break;
      }
    }
    medium.Write(rowBytes, row.data());
  }
}

}  // namespace NSCorvane
