// The PNG codec: tiny pictures of every colour type, depth, transparency and
// interlacing, written by the tests' own writer, decode to the expected
// 8-bit rows, each row once and in order; damaged and cut files fail cleanly.
#include "platform/lumpng/LumPng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/lumpng/tests/TestPngWriter.h"

using namespace NSLumPng;
using NSTestPng::TPicture;

namespace {

// A reader over bytes in memory. While fFailWith holds anything but success, reads answer that
// code and leave the destination untouched.
class CBytes final : public IByteReader {
 public:
  explicit CBytes(std::vector<std::uint8_t> bytes) : fBytes(std::move(bytes)) {}
  TResult Read(std::int64_t offset, std::int64_t length, void* destination) override {
    if (fFailWith != kResultSuccess) return fFailWith;
    // A read past the end answers kResultReadFailed, which differs from the kResultFormatViolation
    // the damage test expects, so a codec that asked for bytes beyond a cut file would be noticed
    // there.
    if (offset < 0 || length < 0 || std::uint64_t(offset + length) > fBytes.size()) return kResultReadFailed;
    std::memcpy(destination, fBytes.data() + offset, std::size_t(length));
    return kResultSuccess;
  }
  std::vector<std::uint8_t> fBytes;
  TResult fFailWith = kResultSuccess;
};

// Records what the codec delivers. WriteScanLine takes the row's byte count from the width and
// format stored by BeginImage, so BeginImage has to come first.
class CRows final : public IPixelWriter {
 public:
  TResult BeginImage(std::int32_t width, std::int32_t height, std::int32_t format) override {
    ++fBegins;
    fWidth = width;
    fHeight = height;
    fFormat = format;
    return kResultSuccess;
  }
  TResult WriteScanLine(std::int32_t row, const std::uint8_t* bytes) override {
    fRowOrder.push_back(row);
    const int size = fWidth * (fFormat == kPixelFormatRGBA ? 4 : 3);
    fPixels.insert(fPixels.end(), bytes, bytes + size);
    // fFailAtRow counts calls from 1 and is not a row index: 2 fails the second row, after that
    // row has been recorded. The default -1 matches no count.
    return std::int32_t(fRowOrder.size()) == fFailAtRow ? kResultWriteFailed : kResultSuccess;
  }
  int fBegins = 0;
  std::int32_t fWidth = 0, fHeight = 0, fFormat = 0;
  std::vector<std::int32_t> fRowOrder;
  std::vector<std::uint8_t> fPixels;
  std::int32_t fFailAtRow = -1;
};

// Opens a codec for this one decode and releases it again, so calls share nothing but the rows
// object the caller passes in.
TResult Decode(const std::vector<std::uint8_t>& png, CRows& rows) {
  TResult r = 0;
  ILumPng* root = LumPng_Create("ILumPng", &r);
  EXPECT_EQ(r, kResultSuccess);
  CBytes bytes(png);
  r = root->Decode(&bytes, std::int64_t(png.size()), &rows);
  root->Release();
  return r;
}

// A 5 x 3 picture: odd sizes leave some interlace passes empty.
TPicture Picture(int colorType, int bitDepth, std::vector<std::uint16_t> samples, bool interlaced = false) {
  // The samples must hold 15 values per channel, since the size is fixed here; a test that wants
  // another size changes the fields afterwards.
  TPicture p;
  p.width = 5;
  p.height = 3;
  p.colorType = colorType;
  p.bitDepth = bitDepth;
  p.samples = std::move(samples);
  p.interlaced = interlaced;
  return p;
}

// Sample i of a picture with the given channels: values that survive every depth exactly.
std::vector<std::uint16_t> Ramp(int channels, int bitDepth) {
  std::vector<std::uint16_t> s;
  // The largest sample value of the depth. Samples step by 7 and wrap at top + 1, so a 2-bit ramp
  // runs 0, 3, 2, 1, 0. 16-bit samples are multiples of 257, whose two bytes are equal, so scaling
  // them down to 8 bits loses nothing.
  const std::uint32_t top = (1u << bitDepth) - 1;
  for (int i = 0; i < 15 * channels; ++i)
    s.push_back(bitDepth == 16 ? std::uint16_t((i * 7) % 256 * 257) : std::uint16_t((i * 7) % (top + 1)));
  return s;
}

// The expected 8-bit value of a sample. 255 is divisible by 1, 3, 15 and 255, so the division is
// exact at each depth up to 8: a 2-bit 2 becomes 2 * 255 / 3 = 170.
std::uint8_t To8(std::uint16_t v, int bitDepth) {
  if (bitDepth == 16) return std::uint8_t(v / 257);
  return std::uint8_t(v * 255 / ((1u << bitDepth) - 1));
}

}  // namespace

TEST(LumPngDecode, EveryColourTypeAndDepth) {
  struct TCase {
    std::string name;
    TPicture picture;
    std::int32_t format;
    std::vector<std::uint8_t> expected;  // RGB or RGBA rows
  };
  // Expected rows are computed from the samples alone, without the codec, and the cases are all
  // decoded in one loop at the end.
  std::vector<TCase> cases;
  for (int depth : {1, 2, 4, 8, 16}) {
    TCase c{"grey " + std::to_string(depth),
            Picture(NSTestPng::kGrey, depth, Ramp(1, depth)),
            kPixelFormatRGB,
            {}};
    // Inserts three copies of the widened value, since grey without transparency is announced as
    // RGB.
    for (std::uint16_t v : c.picture.samples) c.expected.insert(c.expected.end(), 3, To8(v, depth));
    cases.push_back(c);
  }
  // PNG allows these colour types at 8 and 16 bits only, so the smaller depths are left to grey
  // and palette pictures.
  for (int depth : {8, 16}) {
    std::vector<std::uint16_t> samples;
    // Enough samples for four channels; types with fewer take the front part. The largest is 59 *
    // 3 = 177, which fits 8 bits, and the 16-bit form is again a multiple of 257.
    for (int i = 0; i < 15 * 4; ++i) samples.push_back(std::uint16_t(depth == 16 ? (i * 3) * 257 : i * 3));
    for (int type : {NSTestPng::kRGB, NSTestPng::kRGBA, NSTestPng::kGreyAlpha}) {
      const int channels = NSTestPng::ChannelsOf(type);
      std::vector<std::uint16_t> s(samples.begin(), samples.begin() + 15 * channels);
      TCase c{"type " + std::to_string(type) + " depth " + std::to_string(depth),
              Picture(type, depth, s),
              type == NSTestPng::kRGB ? kPixelFormatRGB : kPixelFormatRGBA,
              {}};
      for (int px = 0; px < 15; ++px) {
        const std::uint16_t* v = &s[std::size_t(px * channels)];
        if (type == NSTestPng::kGreyAlpha)
          c.expected.insert(c.expected.end(),
                            {To8(v[0], depth), To8(v[0], depth), To8(v[0], depth), To8(v[1], depth)});
        else
          for (int ch = 0; ch < channels; ++ch) c.expected.push_back(To8(v[ch], depth));
      }
      cases.push_back(c);
    }
  }
  // A palette of 4 entries with transparency for the first two; 2-bit indices.
  {
    TCase c{"palette with transparency", Picture(NSTestPng::kPalette, 2, Ramp(1, 2)), kPixelFormatRGBA, {}};
    // Entry i is (10 + 30i, 20 + 30i, 30 + 30i), so the expected colour can be computed from the
    // index: 3 gives 100, 110, 120.
    c.picture.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // Shorter than the palette on purpose: entries 2 and 3 have no alpha of their own and must
    // come out as 255. Entry 0 is fully transparent but still has to keep its colour.
    c.picture.transparency = {0, 128};
    for (std::uint16_t i : c.picture.samples)
      c.expected.insert(c.expected.end(),
                        {std::uint8_t(10 + 30 * i), std::uint8_t(20 + 30 * i), std::uint8_t(30 + 30 * i),
                         std::uint8_t(i == 0   ? 0
                                      : i == 1 ? 128
                                               : 255)});
    cases.push_back(c);
    TCase opaque{"palette", c.picture, kPixelFormatRGB, {}};
    // The same picture without a transparency chunk must be announced as RGB, so the format
    // depends on that chunk and not on the colour type alone.
    opaque.picture.transparency.clear();
    for (std::uint16_t i : c.picture.samples)
      opaque.expected.insert(opaque.expected.end(), {std::uint8_t(10 + 30 * i), std::uint8_t(20 + 30 * i),
                                                     std::uint8_t(30 + 30 * i)});
    cases.push_back(opaque);
  }
  // Grey and RGB with a transparent colour.
  {
    TCase c{"grey with a transparent value", Picture(NSTestPng::kGrey, 8, Ramp(1, 8)), kPixelFormatRGBA, {}};
    // The value is stored as 16 bits, high byte first, even for 8-bit grey. The ramp reaches 14 at
    // pixel 2 alone, so one pixel turns transparent.
    c.picture.transparency = {0, 14};
    for (std::uint16_t v : c.picture.samples)
      c.expected.insert(c.expected.end(),
                        {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), std::uint8_t(v == 14 ? 0 : 255)});
    cases.push_back(c);
    std::vector<std::uint16_t> rgb = Ramp(3, 8);
    TCase t{"RGB with a transparent colour", Picture(NSTestPng::kRGB, 8, rgb), kPixelFormatRGBA, {}};
    // The colour of pixel 1: samples 3 to 5, which are 21, 28 and 35. The ramp's 45 values are all
    // different, so no other pixel matches.
    t.picture.transparency = {0, std::uint8_t(rgb[3]), 0, std::uint8_t(rgb[4]), 0, std::uint8_t(rgb[5])};
    for (int px = 0; px < 15; ++px)
      t.expected.insert(t.expected.end(), {std::uint8_t(rgb[3 * px]), std::uint8_t(rgb[3 * px + 1]),
                                           std::uint8_t(rgb[3 * px + 2]), std::uint8_t(px == 1 ? 0 : 255)});
    cases.push_back(t);
  }
  // Interlaced forms of some of the above decode to the same rows.
  const std::size_t plain = cases.size();
  // The bound is taken before the loop, so the appended cases are not visited again. With 15 plain
  // cases this picks 0, 3, 6, 9 and 12: grey at 1 and 8 bits, RGBA at 8 and 16 bits, and the
  // opaque palette. That makes 20 in all.
  for (std::size_t i = 0; i < plain; i += 3) {
    // A copy and not a reference, because push_back may move the vector's elements.
    TCase c = cases[i];
    c.name += " interlaced";
    c.picture.interlaced = true;
    cases.push_back(c);
  }
  EXPECT_EQ(cases.size(), 20u);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRows rows;
    ASSERT_EQ(Decode(NSTestPng::WritePng(c.picture), rows), kResultSuccess);
    EXPECT_EQ(rows.fBegins, 1);
    EXPECT_EQ(rows.fWidth, 5);
    EXPECT_EQ(rows.fHeight, 3);
    EXPECT_EQ(rows.fFormat, c.format);
    // Checked apart from the pixels, so a row that is repeated, left out or out of order shows up
    // even for interlaced input.
    EXPECT_EQ(rows.fRowOrder, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(rows.fPixels, c.expected);
  }
}

TEST(LumPngDecode, DamagedAndCutFilesFailWithoutReadingBeyond) {
  const std::vector<std::uint8_t> good = NSTestPng::WritePng(Picture(NSTestPng::kRGBA, 8, Ramp(4, 8)));
  // Runs from the empty file to one that lacks just the last byte of the end chunk's CRC. That
  // last cut still holds all the pixel data, so a codec may not report success once the rows are
  // done.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    CRows rows;
    const std::vector<std::uint8_t> part(good.begin(), good.begin() + std::ptrdiff_t(cut));
    EXPECT_EQ(Decode(part, rows), kResultFormatViolation) << cut;
  }
  // A flipped byte inside the pixel data breaks the chunk's CRC.
  std::vector<std::uint8_t> flipped = good;
  // The file ends with 12 bytes of end chunk, 4 of CRC and 4 of Adler sum, so 30 bytes from the
  // end lies in the last row's samples, and no length or filter byte is touched.
  flipped[good.size() - 30] ^= 0x40;
  CRows rows;
  EXPECT_EQ(Decode(flipped, rows), kResultFormatViolation);
  std::vector<std::uint8_t> notPng = good;
  // Damages the signature and leaves everything after it intact.
  notPng[1] = 'X';
  EXPECT_EQ(Decode(notPng, rows), kResultFormatViolation);
  // A header claiming a picture too large is refused before any row.
  TPicture huge = Picture(NSTestPng::kGrey, 1, std::vector<std::uint16_t>(20000));
  // Beyond kMaxSide of 16384, though at 1 bit per pixel the row takes just 2500 bytes. Any failure
  // code is accepted, but the writer must not have been called.
  huge.width = 20000;
  huge.height = 1;
  CRows none;
  EXPECT_NE(Decode(NSTestPng::WritePng(huge), none), kResultSuccess);
  EXPECT_EQ(none.fBegins, 0);
}

TEST(LumPngDecode, CallbackFailuresEndTheDecodeWithTheirCode) {
  const std::vector<std::uint8_t> png = NSTestPng::WritePng(Picture(NSTestPng::kRGB, 8, Ramp(3, 8)));
  TResult r = 0;
  ILumPng* root = LumPng_Create("ILumPng", &r);
  CBytes bytes(png);
  bytes.fFailWith = kResultReadFailed;
  CRows rows;
  EXPECT_EQ(root->Decode(&bytes, std::int64_t(png.size()), &rows), kResultReadFailed);
  // The same codec object and writer are used again, so a failed decode must leave the codec ready
  // for another one.
  bytes.fFailWith = kResultSuccess;
  rows.fFailAtRow = 2;
  EXPECT_EQ(root->Decode(&bytes, std::int64_t(png.size()), &rows), kResultWriteFailed);
  // Two rows in total: the failing row is the last one delivered, and the earlier decode that
  // failed on reading delivered none.
  EXPECT_EQ(rows.fRowOrder.size(), 2u);
  EXPECT_EQ(root->Decode(nullptr, 0, &rows), kResultInvalidArgument);
  root->Release();
  EXPECT_EQ(LumPng_Create("ILumRaster", &r), nullptr);
  EXPECT_EQ(r, kResultInvalidArgument);
}
