// Drawing contexts on offscreens and through the drawing bracket: rectangles,
// frames, lines, text and a nine-slice frame compared at chosen pixels (the
// picture is also written as a PNG beside the test), bindings, clips, the
// platform's look, and bitmaps of every depth.
#include "gui/graphics/DrawContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/LumRasterSupport.h"
#include "gui/graphics/Offscreen.h"
#include "gui/graphics/PixelDrawing.h"
#include "gui/graphics/tests/GraphicsTestSupport.h"
#include "platform/lumpng/tests/TestPngWriter.h"

using namespace NSCorvane;
using NSGraphicsTest::ReadPixel;
using NSGraphicsTest::Word;

namespace {

constexpr TRGBAColor kWhite{255, 255, 255, 255};
constexpr TRGBAColor kBlack{0, 0, 0, 255};
constexpr TRGBAColor kRed{220, 30, 30, 255};
constexpr TRGBAColor kGreen{30, 160, 60, 255};
constexpr TRGBAColor kBlue{40, 60, 220, 255};
constexpr TRGBAColor kYellow{240, 200, 20, 255};
constexpr TRGBAColor kMagenta{200, 40, 200, 255};
constexpr TRGBAColor kCyan{30, 190, 200, 255};
constexpr TRGBAColor kGrey{150, 150, 150, 255};

bool IsDark(std::uint32_t pixel) {
  // Alpha is ignored, so an untouched pixel of value 0 also counts as dark. Tests that look for
  // text therefore fill the bitmap with white first.
  return ((pixel >> 16) & 0xFF) < 128 && ((pixel >> 8) & 0xFF) < 128 && (pixel & 0xFF) < 128;
}

void WritePicture(CVRAMBitmap& bitmap, const char* path) {
  NSTestPng::TPicture picture;
  picture.width = bitmap.GetInfo().width;
  picture.height = bitmap.GetInfo().height;
  picture.colorType = NSTestPng::kRGBA;
  for (std::uint32_t y = 0; y < picture.height; ++y)
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint32_t p = ReadPixel(bitmap, x, y);
      // The pixel word holds alpha on top, while the picture wants red, green, blue, alpha:
      // 0xFE0014C8 becomes 0, 20, 200, 254.
      picture.samples.insert(picture.samples.end(),
                             {std::uint16_t((p >> 16) & 0xFF), std::uint16_t((p >> 8) & 0xFF),
                              std::uint16_t(p & 0xFF), std::uint16_t(p >> 24)});
    }
  const std::vector<std::uint8_t> bytes = NSTestPng::WritePng(picture);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The minimum x of dark pixels in the rows, or -1.
int FirstDarkColumn(CVRAMBitmap& bitmap, std::uint32_t top, std::uint32_t bottom) {
  // Columns form the outer loop, so the first hit has the smallest x whatever its row. The bottom
  // row is not searched.
  for (std::uint32_t x = 0; x < bitmap.GetInfo().width; ++x)
    for (std::uint32_t y = top; y < bottom; ++y)
      if (IsDark(ReadPixel(bitmap, x, y))) return int(x);
  return -1;
}

}  // namespace

TEST(OffscreenDrawing, ShapesTextAndANineSliceFrameAtChosenPixels) {
  // The image set holds ids, not bitmaps, so the fetcher has to live until the frame is drawn.
  NSGraphicsTest::CTestBitmapFetcher fetcher;
  // The right and bottom edges are left out on purpose: the frame must be drawn without them, and
  // the white background must show in their place.
  const TNineSliceImageSet set = MakeNineSliceImageSet({
      {kNineSliceTopLeft, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 4, kRed))},
      {kNineSliceTopRight, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 4, kGreen))},
      {kNineSliceBottomRight, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 4, kBlue))},
      {kNineSliceBottomLeft, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 4, kYellow))},
      {kNineSliceTop, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(3, 4, kMagenta))},
      {kNineSliceLeft, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 3, kCyan))},
      {kNineSliceCenter, fetcher.Add(NSGraphicsTest::MakeSolidBitmap(5, 5, kGrey))},
  });

  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(160, 100);
  {
    COffscreen offscreen(bitmap.get(), TPoint(0, 0));
    CDrawContext context(&offscreen);
    context.FillRect(TRect(0, 0, 160, 100), kWhite);
    context.FillRect(TRect(10, 10, 30, 30), kRed);
    // With thickness 2 the blue covers columns 40, 41, 68 and 69 and rows 10, 11, 38 and 39. Hence
    // (41, 25) and (69, 39) are blue while (45, 25) and (66, 37) stay white.
    context.FrameRect(TRect(40, 10, 70, 40), kBlue, 2);
    // Thickness 3: a 6-pixel-wide rectangle is filled whole, a 7-wide one framed.
    context.FrameRect(TRect(80, 10, 86, 30), kGreen, 3);
    // The sides take columns 90 to 92 and 94 to 96, which leaves column 93 alone as the white
    // interior.
    context.FrameRect(TRect(90, 10, 97, 30), kGreen, 3);
    context.DrawLine(kBlack, 1, 10, 50, 60, 50);
    context.DrawText(u"Snipora", CViewFont(kViewFontKind), kBlack, 10, 80);
    DrawNineSliceFrame(context, TRect(100, 45, 150, 90), set);
  }
  // Right and bottom edges are exclusive: the red square ends at 29, so (30, 30) is white. In the
  // nine-slice frame the corners reach 4 pixels inward, which puts (148, 46) in the green one;
  // (146, 65) and (125, 88) lie where the right and bottom slices are missing.
  const struct {
    std::uint32_t x, y;
    TRGBAColor color;
  } expected[] = {
      {15, 15, kRed},    {9, 9, kWhite},     {30, 30, kWhite},    {40, 10, kBlue},  {41, 25, kBlue},
      {45, 25, kWhite},  {69, 39, kBlue},    {66, 37, kWhite},    {83, 20, kGreen}, {93, 20, kWhite},
      {92, 20, kGreen},  {30, 50, kBlack},   {30, 52, kWhite},    {101, 46, kRed},  {148, 46, kGreen},
      {148, 88, kBlue},  {101, 88, kYellow}, {125, 46, kMagenta}, {101, 60, kCyan}, {125, 65, kGrey},
      {146, 65, kWhite}, {125, 88, kWhite},  {99, 46, kWhite},
  };
  for (const auto& e : expected)
    EXPECT_EQ(ReadPixel(*bitmap, e.x, e.y), Word(e.color)) << "at " << e.x << ", " << e.y;
  // The text lies right of its start and above its baseline.
  const int firstDark = FirstDarkColumn(*bitmap, 62, 82);
  // The searched rows begin below the black line at 50, which also starts at x 10 and would hide a
  // missing text. None of the slice colours counts as dark, so without text the result would be
  // -1. The upper limit leaves three pixels for the space before the first letter.
  EXPECT_GE(firstDark, 10);
  EXPECT_LE(firstDark, 13);
  WritePicture(*bitmap, SNIPORA_OFFSCREEN_IMAGE_PATH);
}

TEST(OffscreenDrawing, CentredAndRightAlignedText) {
  const CViewFont font(kViewFontKind);
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(101, 60);
  int width = 0;
  {
    COffscreen offscreen(bitmap.get(), TPoint(0, 0));
    CDrawContext context(&offscreen);
    context.FillRect(TRect(0, 0, 101, 60), kWhite);
    // The measured width gives the expected positions below. If it were 21, the centred text would
    // start at 40 and the right-aligned one at 80; the tolerance of 2 covers rounding and the
    // blank space beside a glyph.
    width = context.GetTextMeasurer().MeasureText(u"IIII", font).width;
    context.DrawTextInRect(TRect(0, 0, 101, 20), u"IIII", kTextAlignCenter, 0, font, kBlack);
    context.DrawTextInRect(TRect(0, 30, 101, 50), u"IIII", kTextAlignRight, 0, font, kBlack);
  }
  // A measurement near zero would make the position checks say nothing about the alignment, so the
  // test stops here.
  ASSERT_GT(width, 4);
  const int centred = FirstDarkColumn(*bitmap, 0, 20);
  EXPECT_NEAR(centred, (101 - width) / 2, 2);
  EXPECT_NEAR(FirstDarkColumn(*bitmap, 30, 50), 101 - width, 2);
}

TEST(OffscreenDrawing, ClipScopesAndTheirEmptiness) {
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(20, 20);
  COffscreen offscreen(bitmap.get(), TPoint(0, 0));
  CDrawContext context(&offscreen);
  {
    // Half a pixel of width is not enough for a clip to let anything through, so the scope must
    // report itself empty.
    CClipScope thin(context, TRect(5, 5, 5.5, 15));
    EXPECT_TRUE(thin.IsEmpty());
  }
  {
    CClipScope clip(context, TRect(5, 5, 10, 10));
    EXPECT_FALSE(clip.IsEmpty());
    // The fill covers the whole bitmap, so what stays 0 at (12, 12) was kept out by the clip.
    context.FillRect(TRect(0, 0, 20, 20), kRed);
  }
  // This square lies outside the clip of the closed scope; its blue pixel shows that leaving the
  // scope restored the former clip.
  context.FillRect(TRect(15, 15, 16, 16), kBlue);
  EXPECT_EQ(ReadPixel(*bitmap, 7, 7), Word(kRed));
  EXPECT_EQ(ReadPixel(*bitmap, 12, 12), 0u);
  EXPECT_EQ(ReadPixel(*bitmap, 15, 15), Word(kBlue));
  EXPECT_EQ(context.GetClipBounds(), TRect(0, 0, 20, 20));
}

TEST(OffscreenDrawing, TheOriginPlacesTheCanvasInViewCoordinates) {
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(10, 10);
  // View point (100, 200) falls on bitmap pixel (0, 0), so a drawing coordinate loses the origin
  // on its way to the pixels.
  COffscreen offscreen(bitmap.get(), TPoint(100, 200));
  EXPECT_EQ(offscreen.GetOrigin(), TPoint(100, 200));
  EXPECT_EQ(offscreen.GetSize(), TSize(10, 10));
  CDrawContext context(&offscreen);
  EXPECT_EQ(context.GetCanvasOrigin(), TPoint(100, 200));
  EXPECT_EQ(context.GetOffscreen(), &offscreen);
  EXPECT_EQ(context.GetClipBounds(), TRect(100, 200, 110, 210));
  // In bitmap terms this fill ends at column 2 and row 3, both exclusive: 102 - 100 and 203 - 200.
  // Pixel (1, 2) is thus its last corner and (2, 2) is already outside.
  context.FillRect(TRect(0, 0, 102, 203), kGreen);
  EXPECT_EQ(ReadPixel(*bitmap, 1, 2), Word(kGreen));
  EXPECT_EQ(ReadPixel(*bitmap, 2, 2), 0u);
}

TEST(DrawingBracket, ScreenContextsOnlyInsideAndOneBindingPerPlatformContext) {
  // With no context pushed there is no canvas to hand out, and asking for one is an error in the
  // order of calls, not a null result.
  EXPECT_THROW(GetCurrentCanvas(), NSVorlith::XIllegalCallSequence);
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(10, 10);
  COffscreen offscreen(bitmap.get(), TPoint(0, 0));
  // Offscreen tools stand for the shell's: they hand out a painter as the
  // platform context, as a paint does.
  COffscreenDrawTools tools(&offscreen, CRegion(TRect(0, 0, 10, 10)));
  PushDrawContext(&tools);
  // Pushing the same tools again deepens the stack but must reuse the existing canvas. The pointer
  // is kept to compare after one pop, when the outer push still needs the binding.
  PushDrawContext(&tools);
  EXPECT_EQ(GetDrawContextDepth(), 2u);
  NSLumRaster::ICanvas* canvas = GetCurrentCanvas();
  PopDrawContext();
  EXPECT_EQ(GetDrawContextDepth(), 1u);
  EXPECT_EQ(GetCurrentCanvas(), canvas);
  {
    CDrawContext context(&tools);
    EXPECT_EQ(context.GetCanvas(), canvas);
    // A context made from tools counts as a screen context and names no offscreen, even though an
    // offscreen lies behind these tools. Its clip comes from the update region they were given.
    EXPECT_EQ(context.GetOffscreen(), nullptr);
    EXPECT_EQ(context.GetClipBounds(), TRect(0, 0, 10, 10));
    context.FillRect(TRect(2, 2, 4, 4), kBlue);
  }
  // Each push needs its own pop; the depth returns to 0 only with this second one.
  PopDrawContext();
  EXPECT_EQ(GetDrawContextDepth(), 0u);
  EXPECT_EQ(ReadPixel(*bitmap, 3, 3), Word(kBlue));
}

TEST(OffscreenDrawTools, PlatformDrawingHandsOutThePixels) {
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(6, 4);
  // An origin other than zero shows which values carry it: the record's origin and the update
  // region do, while pixel indices start at 0.
  COffscreen offscreen(bitmap.get(), TPoint(3, 1));
  CDrawContext context(&offscreen);
  NSLumShell::TPlatformDrawingRecord record{};
  ASSERT_EQ(context.GetDrawTools()->BeginPlatformDrawing(&record), NSLumShell::kOK);
  EXPECT_EQ(record.originX, 3);
  EXPECT_EQ(record.width, 6);
  EXPECT_EQ(record.height, 4);
  EXPECT_EQ(record.pixels16, nullptr);
  ASSERT_NE(record.pixels32, nullptr);
  // Index 1 is column 1 of the top row. No row stride is needed there, so the value is read back
  // below at (1, 0).
  record.pixels32[1] = 0xFF123456u;
  // A second begin before the end is refused, and the refusal must leave the first one open, so
  // that the single end after it still succeeds.
  EXPECT_EQ(context.GetDrawTools()->BeginPlatformDrawing(&record), NSLumShell::kIllegalCallSequence);
  EXPECT_EQ(context.GetDrawTools()->EndPlatformDrawing(), NSLumShell::kOK);
  {
    // The pixel lock can only follow once platform drawing has ended. It is confined to a block so
    // that it is released before the tools are used again.
    CCanvasPixelLock lock(context);
    EXPECT_EQ(lock.GetInfo().depth, 32);
    static_cast<std::uint32_t*>(lock.GetPixels())[2] = 0xFF654321u;
  }
  NSLumShell::TUpdateRegion region{};
  ASSERT_EQ(context.GetDrawTools()->GetUpdateRegion(&region), NSLumShell::kOK);
  ASSERT_EQ(region.count, 1);
  // The update region of an offscreen is its whole area in view coordinates: it starts at the
  // origin 3 and ends at 3 + 6 = 9.
  EXPECT_EQ(region.rects[0].left, 3);
  EXPECT_EQ(region.rects[0].right, 9);
  EXPECT_EQ(ReadPixel(*bitmap, 1, 0), 0xFF123456u);
  EXPECT_EQ(ReadPixel(*bitmap, 2, 0), 0xFF654321u);
}

TEST(ThemeDrawing, FocusRingsAndListBoxFramesNeedRoom) {
  // Reports whether anything was drawn at all. The look belongs to the platform, so no particular
  // pixel or colour is expected.
  const auto changed = [](CVRAMBitmap& bitmap) {
    for (std::uint32_t y = 0; y < bitmap.GetInfo().height; ++y)
      for (std::uint32_t x = 0; x < bitmap.GetInfo().width; ++x)
        if (ReadPixel(bitmap, x, y) != Word(kWhite)) return true;
    return false;
  };
  // The two heights sit at the limit: a ring needs more than 6, so 6 itself draws nothing and 6.5
  // does.
  const struct {
    float height;
    bool drawn;
  } rings[] = {{6, false}, {6.5f, true}};
  for (const auto& c : rings) {
    std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(40, 20);
    {
      COffscreen offscreen(bitmap.get(), TPoint(0, 0));
      CDrawContext context(&offscreen);
      context.FillRect(TRect(0, 0, 40, 20), kWhite);
      DrawFocusRing(context, TRect(2, 2, 38, 2 + c.height), GetFocusRingOutset());
    }
    EXPECT_EQ(changed(*bitmap), c.drawn) << c.height;
  }
  EXPECT_GT(GetListBoxFrameOutset(), 0);
  std::unique_ptr<CVRAMBitmap> bitmap = CreateBitmap32WithAlpha(40, 40);
  {
    COffscreen offscreen(bitmap.get(), TPoint(0, 0));
    CDrawContext context(&offscreen);
    context.FillRect(TRect(0, 0, 40, 40), kWhite);
    DrawListBoxFrame(context, TRect(5, 5, 35, 35), true, false, true);
  }
  EXPECT_TRUE(changed(*bitmap));
}

TEST(Bitmaps, FactoriesLocksAndOwnership) {
  // An empty bitmap is legal and must not be taken for a failed creation.
  EXPECT_EQ(CreateBitmap32WithAlpha(0, 0)->GetSize(), (TPixelSize{0, 0}));
  EXPECT_EQ(CreateBitmap16(3, 2)->GetInfo().depth, 16);
  EXPECT_EQ(CreateBitmap32(3, 2)->GetInfo().flag, false);
  // A palette reaches the raster library with alpha 255 in every entry.
  std::uint8_t palette[256 * 3] = {};
  // Entry 4 starts at byte 3 * 4 = 12. Its 11, 22, 33 are 0x0B, 0x16, 0x21, the colour expected in
  // the target.
  palette[3 * 4] = 11, palette[3 * 4 + 1] = 22, palette[3 * 4 + 2] = 33;
  std::unique_ptr<CVRAMBitmap> indexed = CreatePaletteBitmap(2, 1, palette);
  {
    // The block releases the writing lock before the bitmap is drawn as a source.
    CBitmapPixelLock lock;
    lock.LockForWriting(*indexed);
    lock.GetRow(0)[1] = 4;
  }
  std::unique_ptr<CVRAMBitmap> target = CreateBitmap32WithAlpha(2, 1);
  {
    COffscreen offscreen(target.get(), TPoint(0, 0));
    CDrawContext context(&offscreen);
    context.DrawImage(*indexed, 0, 0);
  }
  EXPECT_EQ(ReadPixel(*target, 1, 0), 0xFF0B1621u);
  // A bitmap that does not own its pixel map leaves it alive.
  NSLumRaster::TResult result = 0;
  // The map comes with a reference that belongs to the test. It is used after the borrowing bitmap
  // is gone, and only then released.
  NSLumRaster::IPixelMap* map = GetLumRaster()->CreatePixelMapRGB32(2, 2, &result);
  { CVRAMBitmap borrowed(map, false); }
  NSLumRaster::TPixelMapInfo info{};
  EXPECT_EQ(map->GetInfo(&info), NSLumRaster::kResultSuccess);
  map->Release();
  // One pixel beyond the largest side is rejected with an exception instead of a null bitmap.
  EXPECT_THROW(CreateBitmap32WithAlpha(NSLumRaster::kMaxPixelMapSide + 1, 1), std::invalid_argument);
}

TEST(Fonts, OnlyTheSystemKinds) {
  EXPECT_NO_THROW(CViewFont{kAboutBoxFontKind});
  try {
    // The first value past the last system kind is tried, and FAIL catches a constructor that
    // accepts it.
    CViewFont font(kSystemFontKindLast + 1);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid system font kind");
  }
  const CViewFontAndTextMeasurer measurer;
  const TPixelSize metrics = measurer.GetFontMetrics(CViewFont(kViewFontKind));
  EXPECT_GT(metrics.height, metrics.width);
  EXPECT_GT(measurer.MeasureText(u"Snipora", CViewFont(kViewFontKind)).width, 20);
}
