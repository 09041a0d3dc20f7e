// Scan-line writers and bitmap copies: exact bytes of every layout in every
// depth, alpha tracking, the 16-bit error diffusion and the nearest palette entry.
#include "gui/graphics/ScanLineWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "gui/graphics/Bitmap.h"
#include "gui/graphics/tests/GraphicsTestSupport.h"

using namespace NSCorvane;

namespace {

using TWrite = void (CABCScanLineWriter::*)(std::int32_t, std::int32_t, const std::uint8_t*);

// Copies the bytes out while the lock is held, so the result stays usable after the row pointer is
// gone. The count must not exceed the row's length.
std::vector<std::uint8_t> RowBytes(CVRAMBitmap& bitmap, std::uint32_t row, std::size_t count) {
  CBitmapPixelLock lock(bitmap);
  const std::uint8_t* p = lock.GetRow(row);
  return std::vector<std::uint8_t>(p, p + count);
}

// Here the count is in 16-bit pixels, and the words are read in the machine's own byte order.
std::vector<std::uint16_t> RowWords(CVRAMBitmap& bitmap, std::uint32_t row, std::size_t count) {
  CBitmapPixelLock lock(bitmap);
  const auto* p = reinterpret_cast<const std::uint16_t*>(lock.GetRow(row));
  return std::vector<std::uint16_t>(p, p + count);
}

}  // namespace

TEST(ScanLineWriters, ThirtyTwoBitLayoutsAsExactBytes) {
  // Four different values make a swapped channel visible. Read as ARGB, 10 is alpha, 20 red, 30
  // green and 40 blue, stored as 40, 30, 20, 10. The three-channel layouts leave the fourth value
  // unread and store 255 as alpha.
  const std::uint8_t source[4] = {10, 20, 30, 40};
  const struct {
    const char* layout;
    TWrite write;
    std::array<std::uint8_t, 4> bytes;  // blue, green, red, alpha
  } cases[] = {
      {"RGB", &CABCScanLineWriter::WriteRGB, {30, 20, 10, 255}},
      {"BGR", &CABCScanLineWriter::WriteBGR, {10, 20, 30, 255}},
      {"RGBA", &CABCScanLineWriter::WriteRGBA, {30, 20, 10, 40}},
      {"ARGB", &CABCScanLineWriter::WriteARGB, {40, 30, 20, 10}},
      {"BGRA", &CABCScanLineWriter::WriteBGRA, {10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    CRGBAScanLineWriter withAlpha;
    C32ScanLineWriter withoutAlpha;
    for (CABCScanLineWriter* writer :
         {static_cast<CABCScanLineWriter*>(&withAlpha), static_cast<CABCScanLineWriter*>(&withoutAlpha)}) {
      // Of the two rows only row 1 is written and read, so the writer's row offset is tested too.
      writer->BeginImage(1, 2);
      EXPECT_EQ(writer->GetWidth(), 1u);
      (writer->*c.write)(1, 1, source);
      std::unique_ptr<CVRAMBitmap> bitmap = writer->TakeBitmap();
      const std::vector<std::uint8_t> expected(c.bytes.begin(), c.bytes.end());
      EXPECT_EQ(RowBytes(*bitmap, 1, 4), expected);
      EXPECT_EQ(bitmap->GetInfo().depth, 32);
      // Both writers store the same four bytes, alpha included; the flag is what tells their
      // bitmaps apart.
      EXPECT_EQ(bitmap->GetInfo().flag, writer == &withAlpha);
    }
  }
}

TEST(ScanLineWriters, AlphaTrackingIsSetForGoodByOneTransparentRow) {
  CRGBAScanLineWriter writer;
  writer.BeginImage(2, 3);
  const std::uint8_t opaque[8] = {1, 2, 3, 255, 4, 5, 6, 255};
  const std::uint8_t almost[8] = {1, 2, 3, 255, 4, 5, 6, 254};
  const std::uint8_t clear[6] = {0, 0, 0, 0, 0, 0};
  writer.WriteRGBA(0, 2, opaque);
  // All bytes are zero, but this layout has no alpha channel, so the row counts as opaque.
  writer.WriteRGB(1, 2, clear);
  EXPECT_FALSE(writer.HasAlpha());
  // A single alpha of 254 in the last pixel is enough, and the opaque row after it does not take
  // the mark back.
  writer.WriteRGBA(1, 2, almost);
  EXPECT_TRUE(writer.HasAlpha());
  writer.WriteBGRA(2, 2, opaque);
  EXPECT_TRUE(writer.HasAlpha());
}

TEST(ScanLineWriters, SixteenBitErrorDiffusionAsExactWords) {
  // Each channel keeps its top 5 bits, and the error is what the cut removed. In the white row the
  // second pixel gets 255 plus a carry, which has to be clamped, since 256 >> 3 would spill into
  // the next channel. In the second case the lower left pixel gets 5 + 2 from above + 1 from the
  // end of the previous row = 8, which gives 1 per channel or 0x0421; without the wrapped 1 it
  // would be 0. In the third, blue 12 gives 1 and carries 2.
  const struct {
    const char* name;
    std::vector<std::vector<std::uint8_t>> rows;  // RGB pixels per row
    std::vector<std::vector<std::uint16_t>> words;
  } cases[] = {
      {"white", {{255, 255, 255, 255, 255, 255}}, {{0x7FFF, 0x7FFF}}},
      // 4 gives 0 and carries 2 right and down; the last pixel's error goes
      // on to the first pixel of the next row.
      {"errors right and down", {{4, 4, 4, 0, 0, 0}, {5, 5, 5, 0, 0, 0}}, {{0, 0}, {0x0421, 0}}},
      {"saturation and carries", {{255, 0, 12, 250, 0, 12, 7, 0, 12}}, {{0x7C01, 0x7C01, 0x0401}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    C16ErrorDiffusionScanLineWriter writer;
    const auto width = std::uint32_t(c.rows[0].size() / 3);
    writer.BeginImage(width, std::uint32_t(c.rows.size()));
    // The rows go in from top to bottom, because each one uses the errors left by the one before.
    for (std::size_t y = 0; y < c.rows.size(); ++y)
      writer.WriteRGB(std::int32_t(y), std::int32_t(width), c.rows[y].data());
    std::unique_ptr<CVRAMBitmap> bitmap = writer.TakeBitmap();
    EXPECT_EQ(bitmap->GetInfo().depth, 16);
    for (std::size_t y = 0; y < c.rows.size(); ++y)
      EXPECT_EQ(RowWords(*bitmap, std::uint32_t(y), width), c.words[y]);
  }
  // Alpha is ignored, and every layout is read as red, green, blue.
  C16ErrorDiffusionScanLineWriter writer;
  writer.BeginImage(1, 1);
  // Alpha 0 and full red give 31 << 10 = 0x7C00. Taking the first three bytes as red, green and
  // blue would give green instead.
  const std::uint8_t argb[4] = {0, 255, 0, 0};
  writer.WriteARGB(0, 1, argb);
  EXPECT_EQ(RowWords(*writer.TakeBitmap(), 0, 1), std::vector<std::uint16_t>{0x7C00});
}

TEST(ScanLineWriters, EightBitPicksTheNearestLowestPaletteEntry) {
  std::uint8_t palette[256 * 3] = {};
  for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = 255;
  const std::uint8_t target[3] = {100, 150, 200};
  // Entries 5 and 9 hold the same colour, so an exact match is a tie and the lower index wins.
  std::memcpy(palette + 3 * 5, target, 3);
  std::memcpy(palette + 3 * 9, target, 3);
  const std::uint8_t dark[3] = {0, 0, 10};
  std::memcpy(palette + 3 * 3, dark, 3);
  C8NoDitherScanLineWriter writer(palette);
  writer.BeginImage(3, 2);
  // (1, 2, 3) is nearest to the dark entry 3, at a squared distance of 1 + 4 + 49 = 54. (250, 250,
  // 250) is equally near to all the white entries and takes the lowest, 0.
  const std::uint8_t rgb[9] = {100, 150, 200, 1, 2, 3, 250, 250, 250};
  writer.WriteRGB(0, 3, rgb);
  // Indices are stored as they are: 7 and 8 are white entries like 0, yet they are not mapped to
  // it.
  const std::uint8_t indices[3] = {7, 8, 9};
  writer.WriteIndexed(1, 3, indices);
  std::unique_ptr<CVRAMBitmap> bitmap = writer.TakeBitmap();
  EXPECT_EQ(bitmap->GetInfo().depth, 8);
  EXPECT_EQ(RowBytes(*bitmap, 0, 3), (std::vector<std::uint8_t>{5, 3, 0}));
  EXPECT_EQ(RowBytes(*bitmap, 1, 3), (std::vector<std::uint8_t>{7, 8, 9}));
}

TEST(ScanLineWriters, AnUntakenBitmapGoesWithTheWriter) {
  auto writer = std::make_unique<CRGBAScanLineWriter>();
  writer->BeginImage(4, 4);
  // The writer is destroyed while it still owns the bitmap begun above.
  writer.reset();
  // Without BeginImage there is nothing to take, and the result is null.
  CRGBAScanLineWriter empty;
  EXPECT_EQ(empty.TakeBitmap(), nullptr);
  EXPECT_EQ(empty.GetWidth(), 0u);
}

TEST(BitmapWithAlpha, ScalesAlphaOrSetsItForOtherDepths) {
  auto source = NSGraphicsTest::MakeSolidBitmap(2, 2, TRGBAColor{10, 20, 30, 200});
  const struct {
    std::uint8_t factor;
    std::uint32_t alpha;
  } cases[] = {{255, 200}, {0, 0}, {128, 200 * 128 / 255}};
  for (const auto& c : cases) {
    const std::shared_ptr<CVRAMBitmap> copy = CreateBitmapWithAlpha(*source, c.factor);
    EXPECT_EQ(NSGraphicsTest::ReadPixel(*copy, 1, 1), (c.alpha << 24) | 0x000A141Eu) << int(c.factor);
  }
  C16ErrorDiffusionScanLineWriter writer;
  writer.BeginImage(2, 1);
  const std::uint8_t white[6] = {255, 255, 255, 255, 255, 255};
  writer.WriteRGB(0, 2, white);
  std::unique_ptr<CVRAMBitmap> sixteen = writer.TakeBitmap();
  // A 16-bit source has no alpha to scale, so the factor itself becomes the alpha: 77 is 0x4D. The
  // 5-bit white widens to a full 255 per channel.
  const std::shared_ptr<CVRAMBitmap> copy = CreateBitmapWithAlpha(*sixteen, 77);
  EXPECT_EQ(copy->GetInfo().depth, 32);
  EXPECT_EQ(NSGraphicsTest::ReadPixel(*copy, 1, 0), 0x4DFFFFFFu);
}
