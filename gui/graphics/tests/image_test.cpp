// Pictures into bitmaps: the PNG codec glue over a medium, the choice of the
// display depth's writer, the image cache and the fetch the application's
// fetcher makes of it, the BMP codec, and theme colours.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/CodeModule.h"
#include "foundation/corvane/files/tests/TestSupport.h"
#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/LumPngGlue.h"
#include "gui/graphics/ThemeColors.h"
#include "gui/graphics/tests/GraphicsTestSupport.h"
#include "platform/lumpng/tests/TestPngWriter.h"

using namespace NSCorvane;
using NSGraphicsTest::ReadPixel;

namespace {

// A 3 x 2 RGBA picture; alpha 255 everywhere but where given.
std::vector<std::uint8_t> MakePng(std::uint16_t cornerAlpha = 255) {
  NSTestPng::TPicture p;
  p.width = 3;
  p.height = 2;
  p.colorType = NSTestPng::kRGBA;
  // Red rises by 40 from pixel to pixel, so each pixel can be told apart: the first has red 0 and
  // the sixth, at (2, 1), has 200.
  for (std::uint16_t i = 0; i < 6; ++i)
    p.samples.insert(p.samples.end(), {std::uint16_t(40 * i), 20, 200, 255});
  // A pixel takes four samples, so index 3 is the alpha of the top left one.
  p.samples[3] = cornerAlpha;
  return NSTestPng::WritePng(p);
}

// Records how the glue hands rows on.
class CRecordingWriter : public CRGBAScanLineWriter {
 public:
  // The call is noted and then passed to the base class, which still has to fill the bitmap that
  // the test reads.
  void WriteRGBA(std::int32_t row, std::int32_t count, const std::uint8_t* bytes) override {
    fCalls.push_back({row, count});
    CRGBAScanLineWriter::WriteRGBA(row, count, bytes);
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> fCalls;
};

}  // namespace

TEST(PngGlue, DecodesFromTheMediumsPositionRowByRow) {
  // The 100 leading bytes are no PNG data. Decoding succeeds only if it begins at the medium's
  // current position and not at its start.
  std::vector<std::uint8_t> bytes(100, 0xEE);
  const std::vector<std::uint8_t> png = MakePng(254);
  bytes.insert(bytes.end(), png.begin(), png.end());
  COwnedMemoryMedia medium(std::int64_t(bytes.size()), bytes.data());
  medium.SetPosition(100);
  CRecordingWriter writer;
  GetPNGImageLib().Decode(medium, writer);
  // Each of the two rows arrives once, from the top, with the full width of 3 as its count.
  EXPECT_EQ(writer.fCalls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 3}, {1, 3}}));
  // A single pixel at 254 in the first row is enough, and the opaque second row must not clear the
  // finding.
  EXPECT_TRUE(writer.HasAlpha());
  std::unique_ptr<CVRAMBitmap> bitmap = writer.TakeBitmap();
  // Alpha 254, red 0, green 20 and blue 200 read as 0xFE, 0x00, 0x14, 0xC8.
  EXPECT_EQ(ReadPixel(*bitmap, 0, 0), 0xFE0014C8u);
  EXPECT_EQ(ReadPixel(*bitmap, 2, 1), 0xFFC814C8u);
}

TEST(PngGlue, DamagedPicturesRaiseAndLeaveNoBitmap) {
  std::vector<std::uint8_t> png = MakePng();
  // The closing IEND chunk of a PNG takes 12 bytes, so the cut also removes 8 bytes of what stands
  // before it.
  png.resize(png.size() - 20);
  COwnedMemoryMedia medium(std::int64_t(png.size()), png.data());
  CRGBAScanLineWriter writer;
  EXPECT_THROW(GetPNGImageLib().Decode(medium, writer), NSVorlith::XFormatViolation);
  TPixelFormat format;
  // The failed decoding has moved the position, so the second attempt must start from the
  // beginning again.
  medium.SetPosition(0);
  EXPECT_THROW(CImageLib::DecodeBitmap(GetPNGImageLib(), format, medium), NSVorlith::XFormatViolation);
}

TEST(PngGlue, OpaquePicturesTakeTheDisplayDepthTransparentOnesStay32Bit) {
  // Transparency outweighs the display depth: alpha 254 on a 16-bit display still gives 32 bits. A
  // depth of 24 is served by a 32-bit bitmap, and 12 has no writer, which the 0 in the last column
  // marks as no bitmap.
  const struct {
    std::uint16_t alpha;
    std::int32_t displayDepth;
    std::int32_t depth;
  } cases[] = {{255, 16, 16}, {254, 16, 32}, {255, 32, 32}, {255, 24, 32}, {255, 12, 0}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> png = MakePng(c.alpha);
    COwnedMemoryMedia medium(std::int64_t(png.size()), png.data());
    TPixelFormat format;
    format.depth = c.displayDepth;
    std::unique_ptr<CVRAMBitmap> bitmap = CImageLib::DecodeBitmap(GetPNGImageLib(), format, medium);
    if (c.depth == 0) {
      EXPECT_EQ(bitmap, nullptr);
      continue;
    }
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetInfo().depth, c.depth) << c.alpha << " on " << c.displayDepth;
    // The flag must be set just for the picture with transparency; an opaque one of 32 bits has it
    // clear.
    EXPECT_EQ(bitmap->GetInfo().flag, c.alpha != 255);
  }
  // An 8-bit display maps to the nearest entry of its palette.
  std::uint8_t palette[256 * 3] = {};
  // Entry 7 is exactly the colour of the first pixel and the other entries are black, so the
  // nearest search has one clear answer.
  palette[3 * 7] = 0, palette[3 * 7 + 1] = 20, palette[3 * 7 + 2] = 200;
  TPixelFormat eight;
  eight.depth = 8;
  eight.colorTable = palette;
  const std::vector<std::uint8_t> png = MakePng();
  COwnedMemoryMedia medium(std::int64_t(png.size()), png.data());
  std::unique_ptr<CVRAMBitmap> indexed = CImageLib::DecodeBitmap(GetPNGImageLib(), eight, medium);
  CBitmapPixelLock lock(*indexed);
  EXPECT_EQ(lock.GetRow(0)[0], 7);
}

TEST(ImageCache, OneImagePerIndexInSharedBuckets) {
  CImageCache cache;
  const TBitmapID a = MakeNumberedBitmapID(1);
  const TBitmapID empty;
  EXPECT_EQ(cache.FindImage(a), nullptr);
  const TImageRef first = NSGraphicsTest::MakeSolidBitmap(1, 1, TRGBAColor{});
  cache.AddImage(first, a);
  EXPECT_EQ(cache.FindImage(a), first);
  // Adding under an index already present replaces the image, so the count stays at 1 and the size
  // changes to 2 by 2.
  cache.AddImage(NSGraphicsTest::MakeSolidBitmap(2, 2, TRGBAColor{}), a);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(cache.FindImage(a)->GetSize(), (TPixelSize{2, 2}));
  // Indices of numbered ids have bit 31 set, the empty id's is -1: no
  // bucket is indexed below zero.
  EXPECT_LT(a.GetIndex(), 0);
  // A null image can be stored as well. The lookup returns null either way, and only the found
  // flag tells a stored null from a missing entry.
  cache.AddImage(nullptr, empty);
  bool found = false;
  EXPECT_EQ(cache.FindImage(empty, &found), nullptr);
  EXPECT_TRUE(found);
  // The result is the number of entries removed, so a repeated removal gives 0 and does not fail.
  EXPECT_EQ(cache.RemoveImage(a), 1);
  EXPECT_EQ(cache.RemoveImage(a), 0);
  EXPECT_EQ(cache.FindImage(a), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.GetCount(), 0u);
  EXPECT_EQ(cache.FindImage(empty), nullptr);
}

class BundleImages : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bundle = fTemp.Path() + "/Snipora.bundle";
    ::mkdir(bundle.c_str(), 0755);
    const std::vector<std::uint8_t> png = MakePng();
    fTemp.Write("Snipora.bundle/Knob.png", std::string(png.begin(), png.end()));
    // A PNG signature and its IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes keep a valid start
    // and break off inside the next chunk.
    fTemp.Write("Snipora.bundle/Broken.png", std::string(png.begin(), png.begin() + 40));
    fModule = std::make_unique<CABCCodeModule>(TCodeModuleInfo{
        NSLumStoreSupport::CreateDirSpecFromPath(fTemp.Path()), u"Snipora.bundle", u"Snipora"});
  }
  NSFilesTest::CTempFolder fTemp;
  // Members are destroyed in reverse order, so the module goes before the temporary folder it
  // refers to.
  std::unique_ptr<CABCCodeModule> fModule;
  CImageCache fCache;
  TPixelFormat fFormat;
};

TEST_F(BundleImages, TheSameBitmapForOneIdUntilReleased) {
  const TBitmapID knob = MakePNGBitmapID("Knob");
  const TImageRef image = FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, knob);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetSize(), (TPixelSize{3, 2}));
  // The id is built anew here: the cache must match by what the id names, not by the object that
  // was passed before.
  EXPECT_EQ(FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, MakePNGBitmapID("Knob")), image);
  EXPECT_EQ(fCache.GetCount(), 1u);
  EXPECT_EQ(fCache.RemoveImage(knob), 1);
  const TImageRef again = FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, knob);
  ASSERT_NE(again, nullptr);
  // The first image is still held by the test, so its address cannot be reused and a different
  // pointer does prove a fresh decoding.
  EXPECT_NE(again, image);
  EXPECT_EQ(again->GetSize(), (TPixelSize{3, 2}));
}

TEST_F(BundleImages, EmptyUnknownOtherAndBrokenIds) {
  // An empty id is answered with null and leaves no entry behind.
  EXPECT_EQ(FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, TBitmapID()), nullptr);
  EXPECT_EQ(fCache.GetCount(), 0u);
  try {
    FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, MakeNumberedBitmapID(5));
    FAIL();
  } catch (const NSVorlith::XNotFound& e) {
    EXPECT_STREQ(e.what(), "Unknown bitmap ID type");
  }
  const TFileType text(u"text", 0x54455854, u".txt");
  const TBitmapID other(TResourceID(text, u"Knob", u""));
  // An id of another file type gives null without raising, but unlike the empty id it is entered
  // in the cache, which raises the count to 1.
  EXPECT_EQ(FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, other), nullptr);
  EXPECT_EQ(fCache.GetCount(), 1u);
  EXPECT_THROW(FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, MakePNGBitmapID("Broken")),
               NSVorlith::XFormatViolation);
  EXPECT_THROW(FetchCachedBitmap(fCache, GetPNGImageLib(), fFormat, MakePNGBitmapID("Absent")),
               NSVorlith::XNotFound);
  // Neither the broken nor the absent picture left an entry, so a later fetch would try them
  // again.
  EXPECT_EQ(fCache.GetCount(), 1u);
}

TEST(BitmapFetcher, EmptyIdsFetchNothing) {
  NSGraphicsTest::CTestBitmapFetcher fetcher;
  // The empty id is answered before the installed fetcher is asked, which the count of 0 below
  // confirms.
  EXPECT_EQ(FetchBitmap(TBitmapID()), nullptr);
  EXPECT_EQ(GetBitmapSize(TBitmapID()), (TPixelSize{0, 0}));
  EXPECT_EQ(fetcher.fFetches, 0);
  const TBitmapID id = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 5, TRGBAColor{}));
  // The size is found by fetching the bitmap, so this query costs exactly one fetch.
  EXPECT_EQ(GetBitmapSize(id), (TPixelSize{4, 5}));
  EXPECT_EQ(fetcher.fFetches, 1);
}

TEST(BMPCodec, RoundTripWithPaddedRowsBottomUp) {
  // Rows are padded to four bytes, and the widths try different paddings: 3 bytes become 4, 6
  // become 8 and 15 become 16.
  for (std::uint32_t width : {1u, 2u, 5u}) {
    auto source = NSGraphicsTest::MakeSolidBitmap(width, 2, TRGBAColor{10, 20, 30, 255});
    {
      CBitmapPixelLock lock;
      lock.LockForWriting(*source);
      // One differing pixel in the top row reveals a picture written or read upside down.
      reinterpret_cast<std::uint32_t*>(lock.GetRow(0))[0] = 0xFF0000FFu;  // top-left blue
    }
    COwnedMemoryMedia medium;
    GetBMPImageLib().Encode(*source, medium);
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    // The headers take 54 bytes and two padded rows follow: for width 5 that is 54 + 32 = 86.
    EXPECT_EQ(medium.GetSize(), std::int64_t(54 + 2 * rowBytes));
    const TBMPHeader header = UnpackBMPHeader(medium.GetData());
    EXPECT_EQ(header.signature, "BM");
    EXPECT_EQ(header.fileSize, 54 + 2 * rowBytes);
    EXPECT_EQ(header.bitsPerPixel, 24);
    EXPECT_EQ(header.horizontalResolution, 1000);
    // The top row is the second in the file.
    EXPECT_EQ(medium.GetData()[54 + rowBytes], 255);
    medium.SetPosition(0);
    C32ScanLineWriter writer;
    GetBMPImageLib().Decode(medium, writer);
    std::unique_ptr<CVRAMBitmap> decoded = writer.TakeBitmap();
    EXPECT_EQ(ReadPixel(*decoded, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(ReadPixel(*decoded, width - 1, 1), 0xFF0A141Eu);
  }
  // The signature is right but all the header fields behind it are zero, so the decoder has to
  // look further than the first two bytes.
  std::uint8_t junk[60] = {'B', 'M'};
  COwnedMemoryMedia bad(60, junk);
  C32ScanLineWriter writer;
  EXPECT_THROW(GetBMPImageLib().Decode(bad, writer), NSVorlith::XFormatViolation);
}

TEST(ThemeColours, ComponentConversions) {
  const float grey[1] = {0.5f};
  EXPECT_EQ(ConvertThemeComponents(grey, 1), (TRGBAColor{128, 128, 128, 255}));
  const float greyAlpha[2] = {0.5f, 0.25f};
  // 0.25 * 255 + 0.5 is 64.25, which gives 64.
  EXPECT_EQ(ConvertThemeComponents(greyAlpha, 2).alpha, 64);
  const float rgba[4] = {1, 0, 0.2f, 1};
  // 0.2 lands at 51.5 after the half is added and comes down to 51; 1 and 0 reach the ends of the
  // range exactly.
  EXPECT_EQ(ConvertThemeComponents(rgba, 4), (TRGBAColor{255, 0, 51, 255}));
  // A count of 5 fits no layout, so the result is transparent black although the array holds a
  // valid colour.
  EXPECT_EQ(ConvertThemeComponents(rgba, 5), (TRGBAColor{0, 0, 0, 0}));
  EXPECT_EQ(GetControlTextColor(false, true), GetCocoaDisabledControlTextColor());
  EXPECT_EQ(GetControlTextColor(true, true), GetCocoaSelectedControlTextColor());
  EXPECT_EQ(GetSelectionHighlightColor(true).alpha, 255);
  EXPECT_EQ(ConvertNSColorToRGBA(TDeviceColor{0.5f, 0, 1, 1}), (TRGBAColor{128, 0, 255, 255}));
}
