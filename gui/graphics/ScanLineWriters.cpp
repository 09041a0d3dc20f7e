/*
 * Turns rows of decoded pixels in several byte orders into the rows of a new bitmap with 32, 16 or
 * 8 bits per pixel. BeginImage creates and locks the bitmap, each Write call converts one row into
 * it, and TakeBitmap unlocks it and hands it over. The base class owns the bitmap and its lock;
 * the derived writers choose the bitmap's format and the conversion. Rows can be written only
 * between BeginImage and TakeBitmap, because StartRow uses the lock without testing it.
 */
#include "gui/graphics/ScanLineWriters.h"

#include <cstdlib>
#include <cstring>

namespace NSCorvane {

namespace {

// Source byte offsets of red, green, blue and alpha per layout.
struct TLayout {
  // The stride is the number of source bytes per pixel; an alpha offset of -1 marks a layout
  // without alpha, which Write32 fills with 255.
  int stride, red, green, blue, alpha;
};
constexpr TLayout kRGB{3, 0, 1, 2, -1};
constexpr TLayout kBGR{3, 2, 1, 0, -1};
constexpr TLayout kRGBA{4, 0, 1, 2, 3};
constexpr TLayout kARGB{4, 1, 2, 3, 0};
constexpr TLayout kBGRA{4, 2, 1, 0, 3};

// Writes one row of 32-bit pixels; the bytes it wrote.
std::uint32_t Write32(std::uint8_t* to, std::int32_t count, const std::uint8_t* from, const TLayout& l) {
  // Counts bytes of the target, whatever the source's stride: 100 pixels give 400.
  const auto written = 4 * static_cast<std::uint32_t>(count);
  // Compares addresses, so only the constant itself takes the fast way; a copy of it would go
  // through the loop below with the same result.
  if (&l == &kRGBA) {
    // The decoders' usual layout: swapping red and blue within each word is
    // the whole conversion, and the compiler can do it many pixels at once.
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint32_t w;
      // memcpy allows a row that is not aligned to four bytes.
      std::memcpy(&w, from + 4 * i, 4);
      // Green and alpha stay, the other two change places. On a little-endian machine the bytes 11
      // 22 33 44 (hex) are read as 0x44332211, become 0x44112233 and are stored as 33 22 11 44.
      w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
      std::memcpy(to + 4 * i, &w, 4);
    }
    return written;
  }
  for (std::int32_t i = 0; i < count; ++i, from += l.stride, to += 4) {
    to[0] = from[l.blue];
    to[1] = from[l.green];
    to[2] = from[l.red];
    to[3] = l.alpha < 0 ? 255 : from[l.alpha];
  }
  return written;
}

}  // namespace

// ---- Base

CABCScanLineWriter::~CABCScanLineWriter() {
  // The lock refers to the bitmap's pixels and so has to go first; BeginImage and TakeBitmap keep
  // the same order.
  fLock.reset();
  fBitmap.reset();
}

// Layouts that a derived writer does not override are ignored without an error.
void CABCScanLineWriter::WriteRGB(std::int32_t, std::int32_t, const std::uint8_t*) {}
void CABCScanLineWriter::WriteBGR(std::int32_t, std::int32_t, const std::uint8_t*) {}
void CABCScanLineWriter::WriteRGBA(std::int32_t, std::int32_t, const std::uint8_t*) {}
void CABCScanLineWriter::WriteARGB(std::int32_t, std::int32_t, const std::uint8_t*) {}
void CABCScanLineWriter::WriteBGRA(std::int32_t, std::int32_t, const std::uint8_t*) {}
void CABCScanLineWriter::WriteIndexed(std::int32_t, std::int32_t, const std::uint8_t*) {}

// May be called again for another image; a bitmap that was not taken is discarded.
void CABCScanLineWriter::BeginImage(std::uint32_t width, std::uint32_t height) {
  fLock.reset();
  fBitmap.reset();
  // Lets a derived writer prepare its state for the width before any row arrives.
  OnBeginImage(width);
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap(width, height);
  auto lock = std::make_unique<CBitmapPixelLock>();
  lock->LockForWriting(*bitmap);
  // The members are set only once the lock is held, so after a failure there is no bitmap and
  // GetWidth returns 0. Moving the pointer does not move the bitmap, so the lock remains valid.
  fBitmap = std::move(bitmap);
  fLock = std::move(lock);
}

std::uint32_t CABCScanLineWriter::GetWidth() const { return fBitmap ? fBitmap->GetInfo().width : 0; }

std::unique_ptr<CVRAMBitmap> CABCScanLineWriter::TakeBitmap() {
  // The caller gets an unlocked bitmap. Afterwards this writer has none, until the next
  // BeginImage.
  fLock.reset();
  fRow = nullptr;
  return std::move(fBitmap);
}

// The row number is passed on unchecked; it must be within the height given to BeginImage.
std::uint8_t* CABCScanLineWriter::StartRow(std::int32_t row) {
  fRow = fLock->GetRow(static_cast<std::uint32_t>(row));
  return fRow;
}

// ---- 32 bits with alpha

std::unique_ptr<CVRAMBitmap> CRGBAScanLineWriter::CreateBitmap(std::uint32_t width, std::uint32_t height) {
  return CreateBitmap32WithAlpha(width, height);
}

// Finds out whether any pixel is not fully opaque. No alpha exceeds 255, so the sum reaches 255
// times the count only when all of them are 255: 255, 254, 255 add up to 764 instead of 765 and
// set the flag. Once it is set, later rows are not looked at. Pixels are taken as four bytes
// apart.
void CRGBAScanLineWriter::TrackAlpha(std::int32_t count, const std::uint8_t* bytes, int alphaOffset) {
  if (fHasAlpha != 0) return;
  std::uint64_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) sum += bytes[4 * i + alphaOffset];
  if (sum != 255u * static_cast<std::uint64_t>(count)) fHasAlpha = 1;
}

// A layout without alpha is written as opaque, so there is nothing to track here.
void CRGBAScanLineWriter::WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kRGB);
}
void CRGBAScanLineWriter::WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kBGR);
}
void CRGBAScanLineWriter::WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kRGBA);
  TrackAlpha(count, bytes, kRGBA.alpha);
}
void CRGBAScanLineWriter::WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kARGB);
  TrackAlpha(count, bytes, kARGB.alpha);
}
void CRGBAScanLineWriter::WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kBGRA);
  TrackAlpha(count, bytes, kBGRA.alpha);
}

// ---- 32 bits without alpha

std::unique_ptr<CVRAMBitmap> C32ScanLineWriter::CreateBitmap(std::uint32_t width, std::uint32_t height) {
  return CreateBitmap32(width, height);
}

void C32ScanLineWriter::WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kRGB);
}
void C32ScanLineWriter::WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kBGR);
}
// Unlike in CRGBAScanLineWriter the alpha bytes are not examined, though Write32 still copies them
// into the fourth byte.
void C32ScanLineWriter::WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kRGBA);
}
void C32ScanLineWriter::WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kARGB);
}
void C32ScanLineWriter::WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  fBytesWritten = Write32(StartRow(row), count, bytes, kBGRA);
}

// ---- 16 bits with error diffusion

std::unique_ptr<CVRAMBitmap> C16ErrorDiffusionScanLineWriter::CreateBitmap(std::uint32_t width,
                                                                           std::uint32_t height) {
  return CreateBitmap16(width, height);
}

void C16ErrorDiffusionScanLineWriter::OnBeginImage(std::uint32_t width) {
  // Three errors per pixel, in the order blue, green, red. The width fixes the size, so a row must
  // not have more pixels than BeginImage was told.
  fErrorRow.assign(3 * static_cast<std::size_t>(width), 0);
  fCarriedRed = fCarriedGreen = fCarriedBlue = 0;
}

// Reduces each channel from 8 to 5 bits and passes part of what is lost to the next pixel and to
// the one below. The errors of the row above are replaced while the row is read, so rows have to
// come one after another from the top.
void C16ErrorDiffusionScanLineWriter::WriteRow(std::int32_t row, std::int32_t count,
                                               const std::uint8_t* bytes, int stride, int redAt, int greenAt,
                                               int blueAt) {
  auto* to = reinterpret_cast<std::uint16_t*>(StartRow(row));
  fRowOffset = 0;
  fErrorPosition = 0;
  // Half of the lost remainder goes each way. A run of 101 without earlier errors gives sum 101,
  // output 12 and error 2; then 103, output 12 and error 3; then 104, output 13 and error 0. The
  // outputs thus vary around 101 / 8 = 12.6.
  const auto diffuse = [](std::uint8_t& carried, std::uint8_t& above, int value) {
    int sum = above + carried + value;
    // Two errors of up to 3 can lift the sum to 261; without the limit the output could be 32,
    // which spills into the next channel.
    if (sum > 255) sum = 255;
    const auto error = static_cast<std::uint8_t>((sum & 7) / 2);
    carried = error;
    above = error;
    return static_cast<std::uint16_t>(sum / 8);
  };
  for (std::int32_t i = 0; i < count; ++i, bytes += stride) {
    std::uint8_t* errors = fErrorRow.data() + fErrorPosition;
    const std::uint16_t blue = diffuse(fCarriedBlue, errors[0], bytes[blueAt]);
    const std::uint16_t green = diffuse(fCarriedGreen, errors[1], bytes[greenAt]);
    const std::uint16_t red = diffuse(fCarriedRed, errors[2], bytes[redAt]);
    // Five bits each, with red highest and the top bit left 0: white is 31 * 1024 + 31 * 32 + 31 =
    // 32767.
    to[i] = static_cast<std::uint16_t>(red * 1024 + green * 32 + blue);
    fErrorPosition += 3;
    fRowOffset += 2;
  }
}

void C16ErrorDiffusionScanLineWriter::WriteRGB(std::int32_t row, std::int32_t count,
                                               const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 3, 0, 1, 2);
}
void C16ErrorDiffusionScanLineWriter::WriteBGR(std::int32_t row, std::int32_t count,
                                               const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 3, 2, 1, 0);
}
void C16ErrorDiffusionScanLineWriter::WriteRGBA(std::int32_t row, std::int32_t count,
                                                const std::uint8_t* bytes) {
  // The stride of 4 steps over the alpha byte, which has no place in the 16-bit pixel.
  WriteRow(row, count, bytes, 4, 0, 1, 2);
}
void C16ErrorDiffusionScanLineWriter::WriteARGB(std::int32_t row, std::int32_t count,
                                                const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 4, 1, 2, 3);
}
void C16ErrorDiffusionScanLineWriter::WriteBGRA(std::int32_t row, std::int32_t count,
                                                const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 4, 2, 1, 0);
}

// ---- 8 bits by the nearest palette colour

C8NoDitherScanLineWriter::C8NoDitherScanLineWriter(const std::uint8_t* palette) : fPalette(palette) {}

std::unique_ptr<CVRAMBitmap> C8NoDitherScanLineWriter::CreateBitmap(std::uint32_t width,
                                                                    std::uint32_t height) {
  // The writer keeps only the pointer to the palette, so its 768 bytes have to stay valid while
  // rows are written.
  return CreatePaletteBitmap(width, height, fPalette);
}

// Compares all 256 entries by the sum of the channel differences: 10,20,30 is 2 + 0 + 3 = 5 away
// from 12,20,27. Among equally near entries the lowest index wins, because only a smaller distance
// replaces the best.
std::uint8_t C8NoDitherScanLineWriter::Nearest(int red, int green, int blue) const {
  int best = 0;
  // Larger than the greatest possible distance, 3 * 255 = 765, so entry 0 is always accepted
  // first.
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* entry = fPalette + 3 * i;
    const int distance = std::abs(red - entry[0]) + std::abs(green - entry[1]) + std::abs(blue - entry[2]);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

void C8NoDitherScanLineWriter::WriteRow(std::int32_t row, std::int32_t count, const std::uint8_t* bytes,
                                        int stride, int redAt, int greenAt, int blueAt) {
  std::uint8_t* to = StartRow(row);
  fRowOffset = 0;
  for (std::int32_t i = 0; i < count; ++i, bytes += stride) {
    // Every pixel searches the whole palette again, so the cost is 256 comparisons per pixel.
    to[i] = Nearest(bytes[redAt], bytes[greenAt], bytes[blueAt]);
    ++fRowOffset;
  }
}

void C8NoDitherScanLineWriter::WriteRGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 3, 0, 1, 2);
}
void C8NoDitherScanLineWriter::WriteBGR(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 3, 2, 1, 0);
}
void C8NoDitherScanLineWriter::WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 4, 0, 1, 2);
}
void C8NoDitherScanLineWriter::WriteARGB(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 4, 1, 2, 3);
}
void C8NoDitherScanLineWriter::WriteBGRA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  WriteRow(row, count, bytes, 4, 2, 1, 0);
}
// The bytes are stored as they are, without a search, so they must be indices into the same
// palette that the bitmap was created with.
void C8NoDitherScanLineWriter::WriteIndexed(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) {
  // An empty row returns before StartRow and leaves the current row as it was.
  if (count > 0) std::memcpy(StartRow(row), bytes, static_cast<std::size_t>(count));
}

}  // namespace NSCorvane
