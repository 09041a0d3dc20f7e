// The raster library over Qt: pixel layouts in memory, canvases on pixel maps
// and on a painter, clipping with state save and restore, locks and fonts.
#include "platform/lumraster/LumRaster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>

using namespace NSLumRaster;

namespace {

// Interface objects are given back through Release, not delete, so unique_ptr needs this deleter.
struct TReleaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <class T>
using TOwned = std::unique_ptr<T, TReleaser>;

// Each test gets its own root object. A fatal failure in SetUp keeps the test body from running,
// so the bodies use fRoot unchecked. As a fixture member it also outlives the maps and canvases
// held in a body's locals.
class LumRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TResult r = 0;
    fRoot.reset(LumRaster_Create("ILumRaster", &r));
    ASSERT_EQ(r, kResultSuccess);
  }
  TOwned<ILumRaster> fRoot;
};

// For 32-bit maps only. The offset is counted in bytes because rows may be padded: with rowBytes
// 32, pixel (3, 3) lies at 3 * 32 + 4 * 3 = 108. The value is copied out before the lock is
// released on return.
std::uint32_t PixelAt(IPixelMap* map, int x, int y) {
  TResult r = 0;
  TOwned<IPixelMapLock> lock(map->LockPixels(&r));
  const std::uint32_t* pixels = nullptr;
  TPixelMapInfo info{};
  lock->GetInfo(&info);
  lock->GetPixels32(&pixels);
  return *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                                 y * info.rowBytes + 4 * x);
}

}  // namespace

TEST(LumRasterOpen, OnlyItsInterfaceName) {
  TResult r = 0;
  EXPECT_EQ(LumRaster_Create("ILumShell", &r), nullptr);
  EXPECT_EQ(r, kResultInvalidArgument);
}

TEST_F(LumRasterTest, PixelMapsOfEveryDepthStartEmptyWithTheirLayout) {
  TResult r = 0;
  TOwned<IPixelMap> rgba(fRoot->CreatePixelMapRGBA32(3, 2, &r));
  TOwned<IPixelMap> rgb(fRoot->CreatePixelMapRGB32(3, 2, &r));
  TOwned<IPixelMap> rgb16(fRoot->CreatePixelMapRGB16(3, 2, &r));
  // 256 entries of four bytes each.
  std::uint8_t palette[1024] = {};
  TOwned<IPixelMap> indexed(fRoot->CreatePalettePixelMap(3, 2, palette, &r));
  struct {
    IPixelMap* map;
    std::int32_t depth;
    std::int32_t hasAlpha;
    // The first pixel expected in a new map. A 32-bit map without alpha starts as opaque black, so
    // its top byte is 0xFF where the others hold 0.
    std::uint32_t firstWord;
  } cases[] = {{rgba.get(), 32, 1, 0u},
               {rgb.get(), 32, 0, 0xFF000000u},
               {rgb16.get(), 16, 0, 0u},
               {indexed.get(), 8, 0, 0u}};
  for (const auto& c : cases) {
    TPixelMapInfo info{};
    ASSERT_EQ(c.map->GetInfo(&info), kResultSuccess);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.depth, c.depth);
    EXPECT_EQ(info.hasAlpha, c.hasAlpha);
    // A lower bound, as padding is allowed: 12 bytes for three pixels at depth 32, 6 at depth 16,
    // 3 at depth 8.
    EXPECT_GE(info.rowBytes, 3 * c.depth / 8);
    TOwned<IPixelMapLock> lock(c.map->LockPixels(&r));
    ASSERT_EQ(r, kResultSuccess);
    const std::uint8_t* p8 = nullptr;
    const std::uint16_t* p16 = nullptr;
    const std::uint32_t* p32 = nullptr;
    std::uint32_t first = 0;
    // Each depth is read through its own getter, and the value is widened so that one comparison
    // serves all four maps.
    if (c.depth == 8) {
      ASSERT_EQ(lock->GetPixels8(&p8), kResultSuccess);
      first = *p8;
    } else if (c.depth == 16) {
      ASSERT_EQ(lock->GetPixels16(&p16), kResultSuccess);
      first = *p16;
    } else {
      ASSERT_EQ(lock->GetPixels32(&p32), kResultSuccess);
      first = *p32;
    }
    EXPECT_EQ(first, c.firstWord);
    // Another depth's getter, or a writable one through a read lock, is refused.
    std::uint32_t* w32 = nullptr;
    EXPECT_EQ(lock->GetWritablePixels32(&w32), kResultIllegalCallSequence);
  }
  // One pixel beyond the largest side yields no map as well as an error code.
  EXPECT_EQ(fRoot->CreatePixelMapRGBA32(kMaxPixelMapSide + 1, 1, &r), nullptr);
  EXPECT_EQ(r, kResultInvalidArgument);
}

TEST_F(LumRasterTest, FillsAreStraightAlphaBytesBlueGreenRedAlpha) {
  TResult r = 0;
  TOwned<IPixelMap> map(fRoot->CreatePixelMapRGBA32(8, 8, &r));
  TOwned<ICanvas> canvas(fRoot->CreateCanvas(map.get(), TFloatPoint{0, 0}, nullptr, &r));
  ASSERT_EQ(r, kResultSuccess);
  const TFloatRect rect{2, 2, 4, 4};
  ASSERT_EQ(canvas->FillRect(&rect, 1, TColor{200, 100, 50, 255}), kResultSuccess);
  // Covers exactly one pixel, (5, 5), clear of the opaque square.
  const TFloatRect half{5, 5, 6, 6};
  ASSERT_EQ(canvas->FillRect(&half, 1, TColor{200, 100, 50, 128}), kResultSuccess);
  // The canvas is released before the map's pixels are locked and read.
  canvas.reset();
  const std::uint32_t opaque = PixelAt(map.get(), 3, 3);
  // Copied to bytes to check the order in memory, which the value of the word alone would not
  // show.
  std::uint8_t bytes[4];
  std::memcpy(bytes, &opaque, 4);
  EXPECT_EQ(bytes[0], 50);
  EXPECT_EQ(bytes[1], 100);
  EXPECT_EQ(bytes[2], 200);
  EXPECT_EQ(bytes[3], 255);
  EXPECT_EQ(PixelAt(map.get(), 1, 1), 0u);
  // Over transparency a half-transparent fill keeps its colour unscaled.
  const std::uint32_t translucent = PixelAt(map.get(), 5, 5);
  EXPECT_EQ(translucent >> 24, 128u);
  // A colour scaled by its alpha would read about 100 here. The tolerance allows for rounding on
  // the way through premultiplied form: 200 * 128 / 255 gives 100, and 100 * 255 / 128 gives 199.
  EXPECT_NEAR(int((translucent >> 16) & 0xFF), 200, 1);
}

TEST_F(LumRasterTest, OriginClipAndStateOfACanvas) {
  TResult r = 0;
  TOwned<IPixelMap> map(fRoot->CreatePixelMapRGBA32(20, 20, &r));
  // The canvas's first pixel lies at (100, 50) of the drawing coordinates.
  NSLumShape::CShape clip(NSLumShape::TShapeRect{100, 50, 110, 70});
  // The map spans 100 to 120 across in drawing coordinates, but the clip ends at 110, so the right
  // edge checked below comes from the clip and not from the map.
  TOwned<ICanvas> canvas(fRoot->CreateCanvas(map.get(), TFloatPoint{100, 50}, &clip, &r));
  ASSERT_EQ(r, kResultSuccess);
  TFloatRect bounds{};
  canvas->GetClipRect(&bounds);
  EXPECT_FLOAT_EQ(bounds.left, 100);
  EXPECT_FLOAT_EQ(bounds.right, 110);
  EXPECT_EQ(canvas->SaveState(), kResultSuccess);
  canvas->SetClipRect(TFloatRect{100, 50, 105, 55});
  canvas->GetClipRect(&bounds);
  EXPECT_FLOAT_EQ(bounds.right, 105);
  // Far larger than the map, so only the narrowed clip limits what turns red.
  const TFloatRect all{0, 0, 200, 200};
  canvas->FillRect(&all, 1, TColor{255, 0, 0, 255});
  EXPECT_EQ(canvas->RestoreState(), kResultSuccess);
  // One state was saved, so a second restore has nothing to return to and must be refused.
  EXPECT_EQ(canvas->RestoreState(), kResultIllegalCallSequence);
  canvas->GetClipRect(&bounds);
  EXPECT_FLOAT_EQ(bounds.right, 110);
  TFloatPoint origin{};
  canvas->GetOrigin(&origin);
  EXPECT_FLOAT_EQ(origin.x, 100);
  canvas.reset();
  // Pixel (4, 4) is (104, 54) in drawing coordinates, inside the clip that ended at 105; pixel (6,
  // 4) is (106, 54), outside it.
  EXPECT_EQ(PixelAt(map.get(), 4, 4), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(map.get(), 6, 4), 0u);
}

TEST_F(LumRasterTest, CanvasOnAPainterTakesItsTranslationAsOrigin) {
  QImage image(30, 30, QImage::Format_ARGB32);
  // A new QImage has undefined contents, so it is cleared before drawing.
  image.fill(0);
  QPainter painter(&image);
  painter.translate(-10, -5);
  TResult r = 0;
  TOwned<ICanvas> canvas(fRoot->CreateCanvasForContext(&painter, &r));
  ASSERT_EQ(r, kResultSuccess);
  TFloatPoint origin{};
  canvas->GetOrigin(&origin);
  // The origin is the translation with its sign turned: the point drawn at device (0, 0) is (10,
  // 5).
  EXPECT_FLOAT_EQ(origin.x, 10);
  EXPECT_FLOAT_EQ(origin.y, 5);
  const TFloatRect rect{12, 7, 13, 8};
  canvas->FillRect(&rect, 1, TColor{0, 0, 255, 255});
  // No direct pixels behind a painter the shell owns.
  EXPECT_EQ(canvas->CreateDrawContext(&r), nullptr);
  EXPECT_EQ(r, kResultUnsupported);
  void* context = nullptr;
  TOwned<IPixelAccess> access(canvas->GetPixelAccess(&r));
  access->GetPlatformContext(&context);
  // The platform context is the caller's own painter, not a copy or a wrapper.
  EXPECT_EQ(context, &painter);
  // The canvas goes first, while the painter it draws on is still active.
  canvas.reset();
  painter.end();
  // Drawing point (12, 7) less the origin (10, 5) is pixel (2, 2), here opaque blue.
  EXPECT_EQ(image.pixel(2, 2), 0xFF0000FFu);
  // After end() the painter is no longer active, and no canvas can be made on it.
  EXPECT_EQ(fRoot->CreateCanvasForContext(&painter, &r), nullptr);
}

TEST_F(LumRasterTest, PaletteMapsHaveNoCanvasButDrawWithTheirColours) {
  TResult r = 0;
  std::uint8_t palette[1024] = {};
  // Entry 3, in the order red, green, blue, alpha. This differs from the blue-first order of
  // 32-bit pixels in memory.
  palette[4 * 3] = 10, palette[4 * 3 + 1] = 20, palette[4 * 3 + 2] = 30, palette[4 * 3 + 3] = 255;
  TOwned<IPixelMap> indexed(fRoot->CreatePalettePixelMap(2, 1, palette, &r));
  EXPECT_EQ(fRoot->CreateCanvas(indexed.get(), TFloatPoint{0, 0}, nullptr, &r), nullptr);
  EXPECT_EQ(r, kResultUnsupported);
  {
    // The inner block ends the write lock before DrawPixelMap reads the map.
    TOwned<IPixelMapLock> lock(indexed->LockPixelsForWriting(&r));
    std::uint8_t* p = nullptr;
    ASSERT_EQ(lock->GetWritablePixels8(&p), kResultSuccess);
    p[0] = 3;
  }
  TOwned<IPixelMap> target(fRoot->CreatePixelMapRGBA32(2, 1, &r));
  TOwned<ICanvas> canvas(fRoot->CreateCanvas(target.get(), TFloatPoint{0, 0}, nullptr, &r));
  ASSERT_EQ(fRoot->DrawPixelMap(canvas.get(), indexed.get(), TIntRect{0, 0, 2, 1}), kResultSuccess);
  canvas.reset();
  // Index 3 came out as its palette colour: red 10 is 0x0A, green 20 is 0x14 and blue 30 is 0x1E.
  EXPECT_EQ(PixelAt(target.get(), 0, 0), 0xFF0A141Eu);
}

TEST_F(LumRasterTest, FontsMeasureText) {
  TFontSpec font = nullptr;
  ASSERT_EQ(fRoot->CreateFont(kFirstSystemFont + 5, &font), kResultSuccess);
  // The refused call is handed the same variable, and the measuring below goes on using the font
  // made first.
  EXPECT_EQ(fRoot->CreateFont(kLastSystemFont + 1, &font), kResultInvalidArgument);
  IFontMetrics* metrics = nullptr;
  ASSERT_EQ(fRoot->CreateTextMeasurer(&metrics), kResultSuccess);
  std::int32_t ascent = 0, lineHeight = 0, narrow = 0, wide = 0, h = 0;
  metrics->GetFontMetrics(font, &ascent, &lineHeight);
  EXPECT_GT(ascent, 0);
  // A line must be taller than its ascent, to leave room for what hangs below the baseline.
  EXPECT_GT(lineHeight, ascent);
  const std::u16string one = u"i", many = u"iiiiiiii";
  // Only the order of the two widths is checked, since the pixel values depend on the fonts
  // installed.
  metrics->MeasureText(one.data(), 1, font, &narrow, &h);
  metrics->MeasureText(many.data(), 8, font, &wide, &h);
  EXPECT_GT(wide, narrow);
  metrics->Release();
}

#include "platform/lumraster/LumTheme.h"

namespace {

// The small bevel button of the style: a panel over the rectangle that looks
// different pressed, inside its rectangle only.
TEST(LumTheme, SmallBevelButtonsInTheirThreeStates) {
  // Every call paints on a fresh magenta image, so any pixel that is no longer magenta was painted
  // by the style. No root object is needed, as DrawButton sees to the application itself.
  const auto draw = [](std::int32_t state, NSLumTheme::TStatus* outStatus) {
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    *outStatus = NSLumTheme::DrawButton(&painter, TFloatRect{10, 5, 50, 25},
                                        NSLumTheme::kThemeSmallBevelButton, state, 0, 0);
    // Ended by hand because the returned image is made before the painter's destructor would run.
    painter.end();
    return image;
  };
  NSLumTheme::TStatus status = -1;
  const QImage inactive = draw(NSLumTheme::kThemeStateInactive, &status);
  EXPECT_EQ(status, NSLumTheme::kNoError);
  const QImage active = draw(NSLumTheme::kThemeStateActive, &status);
  EXPECT_EQ(status, NSLumTheme::kNoError);
  const QImage pressed = draw(NSLumTheme::kThemeStatePressed, &status);
  EXPECT_EQ(status, NSLumTheme::kNoError);
  int inside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      // Right and bottom are exclusive: columns 10 to 49 and rows 5 to 24, which makes 40 * 20 =
      // 800 pixels.
      const bool within = x >= 10 && x < 50 && y >= 5 && y < 25;
      if (!within) {
        ASSERT_EQ(active.pixel(x, y), QColor(Qt::magenta).rgba()) << x << "," << y;
      }
      if (within && active.pixel(x, y) != QColor(Qt::magenta).rgba()) ++inside;
    }
  // More than 400 of the 800 pixels must be painted. The margin leaves room for styles with
  // rounded corners or gaps, as the exact look is theirs.
  EXPECT_GT(inside, 40 * 20 / 2);
  EXPECT_NE(pressed, active);
  EXPECT_FALSE(inactive.isNull());

  // Left unfilled, since the calls below are refused and its pixels are never read.
  QImage image(8, 8, QImage::Format_ARGB32);
  QPainter painter(&image);
  const TFloatRect rect{0, 0, 8, 8};
  // Each call spoils one argument: the context, then the kind, then the state, where 3 lies
  // outside the accepted range.
  EXPECT_EQ(NSLumTheme::DrawButton(nullptr, rect, NSLumTheme::kThemeSmallBevelButton, 1, 0, 0),
            NSLumTheme::kParamError);
  EXPECT_EQ(NSLumTheme::DrawButton(&painter, rect, 7, 1, 0, 0), NSLumTheme::kParamError);
  EXPECT_EQ(NSLumTheme::DrawButton(&painter, rect, NSLumTheme::kThemeSmallBevelButton, 3, 0, 0),
            NSLumTheme::kParamError);
}

}  // namespace
