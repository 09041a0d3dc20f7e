// Scan-line writers: the image decoders hand a picture over row by row in one
// of a few byte layouts, and a writer converts each row into a bitmap of its
// own depth: 32 bits with alpha (noting whether any pixel is transparent),
// 32 bits without, 16 bits with error diffusion, or 8 bits by the nearest
// palette colour. Rows may come in any order; a row's count is the width.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/graphics/Bitmap.h"

namespace NSCorvane {

class CABCScanLineWriter {
 public:
  CABCScanLineWriter() = default;
  virtual ~CABCScanLineWriter();
  CABCScanLineWriter(const CABCScanLineWriter&) = delete;
  CABCScanLineWriter& operator=(const CABCScanLineWriter&) = delete;

  // Each takes the row index, the pixel count and the row's bytes; the base
  // versions write nothing.
  virtual void WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes);
  virtual void WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes);
  virtual void WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes);
  virtual void WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes);
  virtual void WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes);
  virtual void WriteIndexed(std::int32_t row, std::int32_t count, const std::uint8_t* bytes);

  // Creates the bitmap and locks it for writing, both kept by the writer.
  void BeginImage(std::uint32_t width, std::uint32_t height);
  std::uint32_t GetWidth() const;
  // The caller owns the bitmap from then on; the lock is released.
  std::unique_ptr<CVRAMBitmap> TakeBitmap();

 protected:
  virtual std::unique_ptr<CVRAMBitmap> CreateBitmap(std::uint32_t width, std::uint32_t height) = 0;
  virtual void OnBeginImage(std::uint32_t width) { (void)width; }
  std::uint8_t* StartRow(std::int32_t row);

 private:
  std::unique_ptr<CVRAMBitmap> fBitmap;
  std::unique_ptr<CBitmapPixelLock> fLock;
  std::uint8_t* fRow = nullptr;
};

class CRGBAScanLineWriter : public CABCScanLineWriter {
 public:
  CRGBAScanLineWriter() = default;
  void WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  // Set for good by the first row whose alpha bytes are not all 255.
  bool HasAlpha() const noexcept { return fHasAlpha != 0; }

 protected:
  std::unique_ptr<CVRAMBitmap> CreateBitmap(std::uint32_t width, std::uint32_t height) override;

 private:
  void TrackAlpha(std::int32_t count, const std::uint8_t* bytes, int alphaOffset);

  std::uint32_t fBytesWritten = 0;
  std::uint8_t fHasAlpha = 0;
};

class C32ScanLineWriter : public CABCScanLineWriter {
 public:
  C32ScanLineWriter() = default;
  void WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;

 protected:
  std::unique_ptr<CVRAMBitmap> CreateBitmap(std::uint32_t width, std::uint32_t height) override;

 private:
  std::uint32_t fBytesWritten = 0;
};

class C16ErrorDiffusionScanLineWriter : public CABCScanLineWriter {
 public:
  C16ErrorDiffusionScanLineWriter() = default;
  void WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;

 protected:
  std::unique_ptr<CVRAMBitmap> CreateBitmap(std::uint32_t width, std::uint32_t height) override;
  void OnBeginImage(std::uint32_t width) override;

 private:
  void WriteRow(std::int32_t row, std::int32_t count, const std::uint8_t* bytes, int stride, int redAt,
                int greenAt, int blueAt);

  std::uint32_t fRowOffset = 0;
  // Per column blue, green, red.
  std::vector<std::uint8_t> fErrorRow;
  std::uint8_t fCarriedRed = 0;
  std::uint8_t fCarriedGreen = 0;
  std::uint8_t fCarriedBlue = 0;
  std::uint64_t fErrorPosition = 0;
};

class C8NoDitherScanLineWriter : public CABCScanLineWriter {
 public:
  // The palette (256 entries red, green, blue) must outlive the writer.
  explicit C8NoDitherScanLineWriter(const std::uint8_t* palette);
  void WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;
  void WriteIndexed(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override;

 protected:
  std::unique_ptr<CVRAMBitmap> CreateBitmap(std::uint32_t width, std::uint32_t height) override;

 private:
  void WriteRow(std::int32_t row, std::int32_t count, const std::uint8_t* bytes, int stride, int redAt,
                int greenAt, int blueAt);
  std::uint8_t Nearest(int red, int green, int blue) const;

  std::uint32_t fRowOffset = 0;
  const std::uint8_t* fPalette;
};

}  // namespace NSCorvane
