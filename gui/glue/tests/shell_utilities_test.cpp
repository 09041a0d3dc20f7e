/*
 * Checks helpers around the shell that classify mouse and key events, write version texts, edit
 * menu items, convert geometry and build icons. The shell is opened and closed around each test.
 * Icons take the longest path: a bitmap from the installed IBitmapFetcher ends as RGBA pixels in
 * the part of a shared canvas that PlaceIconImage gives for its size, and the fake shell's record
 * shows what arrived. The pixel tests rely on Pattern, which writes its coordinates into the
 * image, and on Pixel, which reads them back from the canvas.
 */
#include "gui/glue/ShellUtilities.h"

#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/ImageCache.h"
#include "platform/lumshell/LumShellFake.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace NSLumShellUtils;
using NSLumShell::TMouseEvent;

namespace {

struct ShellUtilities : ::testing::Test {
  void SetUp() override { OpenLumShell(); }
  void TearDown() override {
    // A fetcher is a local of the test body and already destroyed here, so the pointer to it must
    // be dropped.
    NSCorvane::InstallBitmapFetcher(nullptr);
    CloseLumShell();
  }
};

TMouseEvent Press(std::int32_t kind, std::int32_t clicks) {
  TMouseEvent event{};
  event.kind = kind;
  event.clickCount = clicks;
  return event;
}

TEST_F(ShellUtilities, MouseAndModifierTests) {
  struct TCase {
    std::int32_t kind, clicks;
    bool single, doubled, primary, context;
  };
  // Kind 44 is a single click at one click, a double click at two and neither at three. Kind 45 is
  // a primary click just at one, and 46 is a context click at one or two.
  const TCase cases[] = {
      {44, 1, true, false, true, false},   {44, 2, false, true, false, false},
      {44, 3, false, false, false, false}, {45, 1, false, false, true, false},
      {45, 2, false, false, false, false}, {46, 1, false, false, false, true},
      {46, 2, false, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " x" + std::to_string(c.clicks));
    const TMouseEvent event = Press(c.kind, c.clicks);
    EXPECT_EQ(IsSingleClick(event), c.single);
    EXPECT_EQ(IsSingleClickRelease(event), c.single);
    EXPECT_EQ(IsDoubleClick(event), c.doubled);
    EXPECT_EQ(IsDoubleClickRelease(event), c.doubled);
    EXPECT_EQ(IsPrimaryClick(event), c.primary);
    EXPECT_EQ(IsContextClick(event), c.context);
  }
  // The number in the name is a bit position: bit 1 is the value 2, bit 2 is 4 and bit 4 is 16.
  // Other bits don't matter, so 16 | 2 still has bit 4 down.
  EXPECT_TRUE(IsModifierBit1Down(2));
  EXPECT_FALSE(IsModifierBit1Down(4 | 16));
  EXPECT_TRUE(IsModifierBit2Down(4));
  EXPECT_TRUE(IsModifierBit4Down(16 | 2));
  EXPECT_FALSE(IsModifierBit4Down(8));
  EXPECT_EQ(GetWheelScrollStep(), 20.0f);
}

TEST_F(ShellUtilities, KeyTests) {
  NSLumShell::TKeyEvent a{};
  a.kind = NSLumShell::kKeyDownEvent;
  a.text[0] = u'a';
  a.keyCode = 'a';
  EXPECT_TRUE(IsCharKeyEvent(a, u'a'));
  EXPECT_FALSE(IsCharKeyEvent(a, u'b'));
  // The text is still a, yet a held modifier is enough to reject the event. The arrow key below
  // behaves the same with Command.
  a.modifiers = NSLumShell::kModifierShift;
  EXPECT_FALSE(IsCharKeyEvent(a, u'a'));
  NSLumShell::TKeyEvent left{};
  left.kind = NSLumShell::kKeyDownEvent;
  left.keyCode = NSLumShell::kKeyLeft;
  EXPECT_TRUE(IsKeyCodeEvent(left, NSLumShell::kKeyLeft));
  EXPECT_FALSE(IsKeyCodeEvent(left, NSLumShell::kKeyRight));
  left.modifiers = NSLumShell::kModifierCommand;
  EXPECT_FALSE(IsKeyCodeEvent(left, NSLumShell::kKeyLeft));
}

TEST_F(ShellUtilities, VersionTexts) {
  using NSCorvane::TVersion;
  // The build number is shown in localized form, so the expected text is made by the formatter,
  // not spelled out.
  const auto n = [](std::int64_t v) { return NSTextPackageUtils::FormatLocalizedInt64(v, 7481); };
  struct TCase {
    TVersion version;
    TUTF16String expected;
  };
  // A third number of 0 is left out, and so is a build of 0. The final stage adds nothing unless
  // it has a number, as in release 3, while development is written even with 0. A default version
  // is unknown, but 0.0 with a build is still written out.
  const TCase cases[] = {
      {TVersion(), u"unknown"},
      {TVersion(2, 1, 0, TVersion::kStageFinal, 0, 0), u"2.1"},
      {TVersion(2, 1, 3), u"2.1.3"},
      {TVersion(2, 1, 3, TVersion::kStageBeta, 2, 1234), u"2.1.3 beta 2 (build " + n(1234) + u")"},
      {TVersion(1, 0, 0, TVersion::kStageAlpha, 1, 0), u"1.0 alpha 1"},
      {TVersion(1, 0, 0, TVersion::kStageDevelopment, 0, 0), u"1.0 development 0"},
      {TVersion(1, 0, 0, TVersion::kStageFinal, 3, 0), u"1.0 release 3"},
      {TVersion(0, 0, 0, TVersion::kStageFinal, 0, 7), u"0.0 (build 7)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatVersionText(c.version), c.expected);
}

TEST_F(ShellUtilities, MenuItemEdits) {
  std::vector<NSLumShell::TMenuItem> items = {NSLumShell::TMenuItem(0, u"Open", 0, 50004),
                                              NSLumShell::TMenuItem(0, u"Quit", 2, 50001),
                                              NSLumShell::TMenuItem(0, u"Again", 0, 50004)};
  SetMenuItemEnabled(items, 50004, true);
  SetMenuItemChecked(items, 50004, true);
  SetMenuItemEnabled(items, 50001, false);
  SetMenuItemTitle(items, 50001, TUTF16String(300, u'q'));
  SetMenuItemEnabled(items, 12345, true);  // absent: nothing
  // Enabled and checked are separate bits, so setting both gives 3.
  EXPECT_EQ(items[0].flags, 3u);
  EXPECT_EQ(items[1].flags, 0u);
  EXPECT_EQ(items[2].flags, 0u);  // only the first item of the id
  // The title of 300 characters is cut to 255.
  EXPECT_EQ(std::u16string(items[1].title), TUTF16String(255, u'q'));
}

TEST_F(ShellUtilities, ScreensAndFloatGeometry) {
  const NSLumShell::TScreenList screens = GetScreenList();
  // Must hold before the first screen is read.
  ASSERT_EQ(screens.count, 1);
  EXPECT_EQ(ToFloatRect(screens.screens[0].workArea), NSCorvane::TRect(0, 24, 1440, 900));
  EXPECT_EQ(ToFloatBox(-1, 2, 3, 4), NSCorvane::TRect(-1, 2, 3, 4));
  EXPECT_EQ(ToFloatPoint(5, -6).x, 5.0f);
  EXPECT_EQ(ToFloatSize(7, 8).height, 8.0f);
}

TEST_F(ShellUtilities, IconImagesLandInTheirAreas) {
  struct TCase {
    std::int32_t width, height, left, top, side;
  };
  // The width alone picks the area, and the image is centred in it. A width of 100 takes the 128
  // area at 1, so it starts at 1 + (128 - 100) / 2 = 15. An image of 10 by 200 takes the 16 area
  // at 132, 87: left is 132 + 3 = 135 and top is 87 - 92 = -5. A width of 129 fits no area, which
  // a side of 0 reports.
  const TCase cases[] = {{16, 16, 132, 87, 16}, {32, 32, 132, 52, 32},   {48, 48, 132, 1, 48},
                         {128, 128, 1, 1, 128}, {100, 100, 15, 15, 128}, {10, 200, 135, -5, 16},
                         {129, 129, 0, 0, 0}};
  for (const TCase& c : cases) {
    const TIconPlacement place = PlaceIconImage(c.width, c.height);
    EXPECT_EQ(place.left, c.left) << c.width;
    EXPECT_EQ(place.top, c.top) << c.width;
    EXPECT_EQ(place.side, c.side) << c.width;
  }
}

// Each pixel holds its own coordinates, so a copy shows where it read.
TIconImage Pattern(std::int32_t width, std::int32_t height) {
  // A coordinate is kept in one byte, so it is exact up to 255. The alpha of 255 tells a copied
  // pixel from a cleared canvas.
  TIconImage image;
  image.width = width;
  image.height = height;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      image.pixels.insert(image.pixels.end(), {std::uint8_t(x), std::uint8_t(y), 7, 255});
  return image;
}

// Four bytes a pixel, row after row. Nothing checks the range, so x and y must lie inside the
// canvas.
const std::uint8_t* Pixel(const std::vector<std::uint8_t>& canvas, int x, int y) {
  return canvas.data() + (std::size_t(y) * NSLumShell::kIconCanvasWidth + x) * 4;
}

TEST_F(ShellUtilities, TheIconCopyStaysInsideTheImageAndTheCanvas) {
  // A 100-pixel image in the 128-pixel area: 100 rows, not 128.
  std::vector<std::uint8_t> canvas(NSLumShell::kIconCanvasBytes, 0);
  CopyBitmapIntoIconCanvas(Pattern(100, 100), canvas.data());
  EXPECT_EQ(Pixel(canvas, 15, 15)[0], 0);
  EXPECT_EQ(Pixel(canvas, 15, 15)[3], 255);
  // The copy starts at 15, so canvas pixel 114 holds image pixel 114 - 15 = 99, the last one.
  EXPECT_EQ(Pixel(canvas, 114, 114)[0], 99);
  EXPECT_EQ(Pixel(canvas, 114, 114)[1], 99);
  EXPECT_EQ(Pixel(canvas, 115, 115)[3], 0);  // beyond the image: untouched
  EXPECT_EQ(Pixel(canvas, 15, 115)[3], 0);
  // A tall narrow image runs off the top: its visible rows only.
  std::fill(canvas.begin(), canvas.end(), 0);
  CopyBitmapIntoIconCanvas(Pattern(10, 200), canvas.data());
  EXPECT_EQ(Pixel(canvas, 135, 0)[1], 5);  // row 5 of the image at the canvas's top
  // Ten columns from 135 on end at 144, which holds column 9; 145 must stay untouched.
  EXPECT_EQ(Pixel(canvas, 144, 10)[0], 9);
  EXPECT_EQ(Pixel(canvas, 145, 0)[3], 0);
  // Too wide for any area: nothing at all.
  std::fill(canvas.begin(), canvas.end(), 0);
  CopyBitmapIntoIconCanvas(Pattern(129, 2), canvas.data());
  EXPECT_TRUE(std::all_of(canvas.begin(), canvas.end(), [](std::uint8_t b) { return b == 0; }));
}

// Answers the pattern as a 32-bit bitmap (blue, green, red, alpha) for any id
// but the empty one.
class CFetcher final : public NSCorvane::IBitmapFetcher {
 public:
  NSCorvane::TImageRef FetchBitmap(const NSCorvane::TPixelFormat&, const NSCorvane::TBitmapID& id) override {
    if (id.IsEmpty()) return nullptr;
    const TIconImage pattern = Pattern(32, 32);
    std::shared_ptr<NSCorvane::CVRAMBitmap> bitmap = NSCorvane::CreateBitmap32WithAlpha(32, 32);
    NSCorvane::CBitmapPixelLock lock;
    // Rows can be written only after the bitmap is locked. The lock is declared after the bitmap,
    // so it is destroyed first.
    lock.LockForWriting(*bitmap);
    for (std::uint32_t y = 0; y < 32; ++y)
      for (std::uint32_t x = 0; x < 32; ++x) {
        const std::uint8_t* rgba = &pattern.pixels[(y * 32 + x) * 4];
        std::uint8_t* bgra = lock.GetRow(y) + x * 4;
        // Red and blue change places here, and the icon must come out as RGBA again, which the
        // differing values 31 and 7 make visible below.
        bgra[0] = rgba[2];
        bgra[1] = rgba[1];
        bgra[2] = rgba[0];
        bgra[3] = rgba[3];
      }
    return bitmap;
  }
  std::int32_t ReleaseBitmap(const NSCorvane::TBitmapID&) override { return 0; }
};

TEST_F(ShellUtilities, IconsFromBitmapsAndResources) {
  const NSCorvane::TBitmapID bitmap = NSCorvane::MakeNumberedBitmapID(5);
  EXPECT_THROW(CreateIconFromBitmapID(bitmap), std::bad_cast);  // no fetcher
  CFetcher fetcher;
  NSCorvane::InstallBitmapFetcher(&fetcher);
  // The fetcher answers this ID with null, which fails the same way as having no fetcher.
  EXPECT_THROW(CreateIconFromBitmapID(NSCorvane::TBitmapID()), std::bad_cast);
  {
    // The inner block ends the icon's life, so that the release can be counted right after it.
    TIconRef icon = CreateIconFromBitmapID(bitmap);
    ASSERT_NE(icon, nullptr);
    const auto& canvas = NSLumShellFake::GetRecord().iconCanvas;
    ASSERT_EQ(canvas.size(), NSLumShell::kIconCanvasBytes);
    EXPECT_EQ(Pixel(canvas, 132, 52)[3], 255);
    // A 32-pixel image starts at 132, 52, so its last pixel, 31, 31, lands at 163, 83.
    EXPECT_EQ(Pixel(canvas, 163, 83)[0], 31);
    EXPECT_EQ(Pixel(canvas, 163, 83)[1], 31);
    EXPECT_EQ(Pixel(canvas, 163, 83)[2], 7);
    EXPECT_EQ(Pixel(canvas, 131, 52)[3], 0);
  }
  EXPECT_EQ(NSLumShellFake::GetRecord().iconsReleased, 1);
  const NSCorvane::TFileType icons(u"icon", 0x69636E73, u".icns");
  CreateIconFromResource(NSCorvane::TResourceID(icons, 128, 42));
  CreateIconFromResource(NSCorvane::TResourceID(icons, u"Snipora", u""));
  CreateIconFromResource(NSCorvane::TResourceID());
  // For the numbered ID the recorded name is its second number, 42; the 128 isn't part of it.
  EXPECT_EQ(NSLumShellFake::GetRecord().iconResourceNames, (std::vector<std::string>{"42", "", ""}));
}

}  // namespace
