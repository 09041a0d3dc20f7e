// The skin: its frame geometry and insets as tables, every picture the
// program names rendered from its source with the size its user expects,
// and icons made once from their pictures.
#include "app/Skin.h"

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/ImageLib.h"
#include "platform/lumshell/LumShellFake.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

using namespace NSSniporaSkin;

namespace {

// The application's fetch: PNG resources of the bundle, decoded and cached.
class CBundleFetcher final : public NSCorvane::IBitmapFetcher {
 public:
  // Tries its cases in a fixed order: the single failure asked for, then the test's own picture
  // source, then the cached bundle resources.
  NSCorvane::TImageRef FetchBitmap(const NSCorvane::TPixelFormat& format,
                                   const NSCorvane::TBitmapID& id) override {
    // Counted first, so a fetch that fails is part of the total.
    ++fFetches;
    if (fFail) {
      // Cleared before the throw, so just one fetch fails and the next one goes through.
      fFail = false;
      throw std::runtime_error("no picture");
    }
    // This path goes round the cache, so a test can return a different picture for the same ID at
    // each fetch.
    if (fStand) return fStand(id);
    return NSCorvane::FetchCachedBitmap(fCache, NSCorvane::GetPNGImageLib(), format, id);
  }
  std::int32_t ReleaseBitmap(const NSCorvane::TBitmapID& id) override { return fCache.RemoveImage(id); }

  NSCorvane::CImageCache fCache;
  std::function<NSCorvane::TImageRef(const NSCorvane::TBitmapID&)> fStand;
  bool fFail = false;
  int fFetches = 0;
};

// Opens the shell, installs the fetcher and creates the skin, in that order, and takes them down
// in reverse. The fetcher is installed by address and has to be uninstalled before the fixture is
// destroyed.
struct Skin : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    NSCorvane::InstallBitmapFetcher(&fFetcher);
    CreateSkin();
  }
  void TearDown() override {
    DestroySkin();
    NSCorvane::InstallBitmapFetcher(nullptr);
    NSLumShellUtils::CloseLumShell();
  }
  CBundleFetcher fFetcher;
};

TEST_F(Skin, InsetsByOrientation) {
  const CSniporaSkin& skin = GetSkin();
  using TInsets = NSCorvane::TRect (CSniporaSkin::*)(std::int32_t) const;
  // Each row holds a member function pointer and the insets expected for orientations 0 to 3.
  // Orientation 3 expects an empty rectangle in every row, as does -1 in the check after the loop.
  struct {
    const char* name;
    TInsets insets;
    NSCorvane::TRect expected[4];
  } const rows[] = {
      {"grip border", &CSniporaSkin::GetGripBorderInsets, {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {}}},
      {"frame", &CSniporaSkin::GetFrameInsets, {{3, 3, 3, 6}, {4, 4, 6, 6}, {4, 4, 4, 4}, {}}},
      {"grip minimum", &CSniporaSkin::GetGripMinimumInsets, {{3, 6, 3, 3}, {6, 6, 4, 4}, {6, 6, 6, 6}, {}}},
      {"handle", &CSniporaSkin::GetHandleInsets, {{11, 0, 11, 0}, {0, 5, 0, 5}, {0, 0, 0, 0}, {}}},
  };
  for (const auto& row : rows)
    for (std::int32_t orientation = 0; orientation < 4; ++orientation) {
      SCOPED_TRACE(std::string(row.name) + " orientation " + std::to_string(orientation));
      // The inner parentheses are needed because a call binds tighter than the .* operator.
      EXPECT_EQ((skin.*row.insets)(orientation), row.expected[orientation]);
    }
  EXPECT_EQ(skin.GetFrameInsets(-1), NSCorvane::TRect());
}

TEST_F(Skin, OnlyTheHorizontalNavigatorHasPictures) {
  const CSniporaSkin& skin = GetSkin();
  // An empty ID stands for no picture, so code that draws these grips has to allow for it.
  EXPECT_TRUE(skin.GetXYGripLeft().IsEmpty());
  EXPECT_TRUE(skin.GetXYGripBottomRight().IsEmpty());
  EXPECT_TRUE(skin.GetVertZoomGripTop().IsEmpty());
  EXPECT_TRUE(skin.GetVertZoomGripBottomLeft().IsEmpty());
  // IDs are compared, not pictures: this relies on MakePNGBitmapID giving the same index each time
  // it gets the same name.
  EXPECT_EQ(skin.GetHorizZoomGripLeft().GetIndex(),
            NSCorvane::MakePNGBitmapID("NavigatorGrip_HorizZoomLeft").GetIndex());
  EXPECT_EQ(skin.GetHorizZoomGripBottomRight().GetIndex(),
            NSCorvane::MakePNGBitmapID("NavigatorGrip_HorizZoomBottomRight").GetIndex());
  EXPECT_EQ(skin.GetCurtainsEdge().GetIndex(),
            NSCorvane::MakePNGBitmapID("NavigatorCurtains_Edge").GetIndex());
  EXPECT_EQ(skin.GetShadowTop().GetIndex(), NSCorvane::MakePNGBitmapID("NavigatorShadow_Top").GetIndex());
  EXPECT_EQ(skin.GetShadowTop().GetResourceID(),
            NSCorvane::MakePNGBitmapID("NavigatorShadow_Top").GetResourceID());
}

// Every picture decodes from the build's rendering of its source, with the
// size that the views drawing it rely on (the markers' hot spots, the grip's
// insets, the knob's 64 frames, the meters' halves, the icon canvas' areas).
TEST_F(Skin, EveryPictureExistsDecodesAndHasItsSize) {
  // The knob strips are 64 * 25 - 1 = 1599 rows high: 64 frames of 24 rows with one empty row
  // between neighbours and none after the last. The peak meters are 28 wide, two halves of 14.
  struct {
    const char* name;
    std::int32_t width, height;
  } const pictures[] = {
      {"TBEditArrow", 32, 32},
      {"TBEditHide", 32, 32},
      {"TBEditLock", 32, 32},
      {"TBEditPen", 32, 32},
      {"TBEffectOn", 16, 16},
      {"TBPlayPreviewPlay", 32, 32},
      {"TBSilenceSelected", 32, 32},
      {"TBPlayCurrent_Mac", 32, 32},
      {"TBPlayLoop_Mac", 32, 32},
      {"TBPlayNext_Mac", 32, 32},
      {"TBPlayPrevious_Mac", 32, 32},
      {"TBPlayStop_Mac", 32, 32},
      {"PreferencesPage-General", 32, 32},
      {"PreferencesPage-Audio", 32, 32},
      {"NavigatorGrip_HorizZoomLeft", 16, 4},
      {"NavigatorGrip_HorizZoomRight", 16, 4},
      {"NavigatorGrip_HorizZoomTop", 4, 5},
      {"NavigatorGrip_HorizZoomBottom", 4, 8},
      {"NavigatorGrip_HorizZoomTopLeft", 16, 5},
      {"NavigatorGrip_HorizZoomTopRight", 16, 5},
      {"NavigatorGrip_HorizZoomBottomLeft", 16, 8},
      {"NavigatorGrip_HorizZoomBottomRight", 16, 8},
      {"NavigatorCurtains_Fill", 4, 96},
      {"NavigatorCurtains_Edge", 1, 96},
      {"NavigatorShadow_Left", 4, 4},
      {"NavigatorShadow_LeftTop", 4, 4},
      {"NavigatorShadow_Top", 4, 4},
      {"About_Background", 272, 352},
      {"About_Credits", 200, 440},
      {"SliceEnabled", 13, 12},
      {"SliceMuted", 13, 12},
      {"SliceLocked", 13, 12},
      {"SliceEnabledSelected", 13, 12},
      {"SliceMutedSelected", 13, 12},
      {"SliceLockedSelected", 13, 12},
      {"CheckOK", 16, 16},
      {"CheckNotOK", 16, 16},
      {"EffectKnob", 24, 64 * 25 - 1},
      {"EffectKnobDisabled", 24, 64 * 25 - 1},
      {"LabelEQ", 64, 24},
      {"LabelTransientShaper", 64, 24},
      {"LabelEnvelope", 64, 24},
      {"CompressorMeter", 166, 24},
      {"PeakMeterMono", 28, 200},
      {"PeakMeterStereo", 28, 200},
      {"ZoomInSymbol", 9, 9},
      {"ZoomOutSymbol", 9, 9},
      {"ScrollLeftSymbol", 9, 9},
      {"ScrollRightSymbol", 9, 9},
      {"WaveformLoopLeftMarkerBig", 15, 12},
      {"WaveformLoopLeftMarkerSmall", 6, 6},
      {"WaveformLoopRightMarkerBig", 15, 12},
      {"WaveformLoopRightMarkerSmall", 6, 6},
      {"WaveformPlayPositionMarkerBig", 15, 8},
      {"WaveformPlayPositionMarkerSmall", 5, 4},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    NSCorvane::TImageRef image;
    // A missing picture may raise instead of giving null, so both are checked. ASSERT stops at the
    // first one, since the size check below needs an image.
    ASSERT_NO_THROW(image = NSCorvane::FetchBitmap(NSCorvane::MakePNGBitmapID(picture.name)));
    ASSERT_NE(image, nullptr);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(image->GetSize(), (NSCorvane::TPixelSize{picture.width, picture.height}));
  }
  // The application's table names no picture that is not there.
  for (const char* name : NSSnipora::GetSkinBitmapNames()) {
    SCOPED_TRACE(name);
    EXPECT_NE(NSCorvane::FetchBitmap(NSSnipora::GetSkinBitmapID(name)), nullptr);
  }
}

// Pixels of the rendered pictures where their drawing decides them.
TEST_F(Skin, TheFramePicturesAgreeWithTheirDrawing) {
  // Reads one pixel of a named picture. The picture has to be a CVRAMBitmap, and x and y have to
  // lie inside it. The image reference is declared before the lock, so the lock is released while
  // the bitmap is still held.
  const auto pixel = [](const char* name, std::uint32_t x, std::uint32_t y) {
    const NSCorvane::TImageRef image = NSCorvane::FetchBitmap(NSCorvane::MakePNGBitmapID(name));
    auto* bitmap = dynamic_cast<NSCorvane::CVRAMBitmap*>(image.get());
    NSCorvane::CBitmapPixelLock lock(*bitmap);
    // Four bytes a pixel, stored as B, G, R, A; the return puts them in R, G, B, A order.
    const std::uint8_t* p = lock.GetRow(y) + x * 4;
    return std::array<std::uint8_t, 4>{p[2], p[1], p[0], p[3]};  // R, G, B, A
  };
  // The gaps between knob frames stay transparent; frame 0 shows no value
  // arc at the right (the dim track only), frame 63 does.
  for (std::uint32_t gap : {24u, 49u, 1574u})
    for (std::uint32_t x = 0; x < 24; ++x) EXPECT_EQ(pixel("EffectKnob", x, gap)[3], 0) << gap;
  // Frame n starts at row 25 * n, so frame 63 starts at 1575, and the gap row 1574 lies just above
  // it. Both checks read the red channel at the same spot, row 12 of the frame.
  EXPECT_LT(pixel("EffectKnob", 21, 12)[0], 0x80);
  EXPECT_GT(pixel("EffectKnob", 21, 1575 + 12)[0], 0xC0);
  // Peak meter: the left half unlit, the right half lit, the bottom rows lit in both.
  EXPECT_LT(pixel("PeakMeterMono", 7, 100)[1], 0x60);
  // The right half starts at x = 14, so this is the same spot as the unlit pixel before it. Index
  // 1 is the green channel.
  EXPECT_GT(pixel("PeakMeterMono", 14 + 7, 100)[1], 0xA0);
  EXPECT_GT(pixel("PeakMeterMono", 7, 198)[1], 0xA0);
  // Template icons are one colour through alpha.
  const auto stop = pixel("TBPlayStop_Mac", 16, 16);
  // The OR is 0 only if red, green and blue are all 0, so the icon's colour is black.
  EXPECT_EQ(stop[0] | stop[1] | stop[2], 0);
  EXPECT_EQ(stop[3], 255);
  EXPECT_EQ(pixel("TBPlayStop_Mac", 2, 2)[3], 0);
}

// Frame numbers are held to 0 to 63: 64 gives the rectangle of 63, and -1 that of 0. The distance
// between frames follows the height: 40 rows at 2559, 25 at 1599. At height 10 it is 1, which
// leaves frames of no height, so frame 1000 counts as 63 and gives an empty rectangle at row 63.
TEST_F(Skin, KnobFramesAreHeldToTheStripWhateverItsHeight) {
  std::int32_t height = 0;
  // Captures height by reference, so each fetch makes a bitmap as high as the current row asks
  // for.
  fFetcher.fStand = [&height](const NSCorvane::TBitmapID&) -> NSCorvane::TImageRef {
    return NSCorvane::CreateBitmap32WithAlpha(39, static_cast<std::uint32_t>(height));
  };
  // Asked while height is still 0: the count does not depend on the strip.
  EXPECT_EQ(GetKnobFrameCount(), 64);
  struct {
    std::int32_t height, frame;
    NSCorvane::TRect expected;
  } const rows[] = {
      {2559, 0, {0, 0, 39, 39}},       {2559, 1, {0, 40, 39, 79}},      {2559, 2, {0, 80, 39, 119}},
      {2559, 63, {0, 2520, 39, 2559}}, {2559, 64, {0, 2520, 39, 2559}}, {2559, -1, {0, 0, 39, 39}},
      {1599, 10, {0, 250, 39, 274}},   {10, 5, {0, 5, 39, 5}},          {10, 1000, {0, 63, 39, 63}},
  };
  for (const auto& row : rows) {
    // Has to be set before GetKnobFrameRect, which is expected to look at the picture anew on each
    // call.
    height = row.height;
    EXPECT_EQ(GetKnobFrameRect(row.frame), row.expected) << row.height << " frame " << row.frame;
  }
}

TEST_F(Skin, IconsAreMadeOnceAndAFailedFetchIsTriedAgain) {
  using TGetter = TIconRef (*)();
  const TGetter getters[] = {
      GetEditArrowToolbarIcon,
      GetEditHideToolbarIcon,
      GetEditLockToolbarIcon,
      GetEditPenToolbarIcon,
      GetEffectOnIcon,
      GetPreviewPlayToolbarIcon,
      GetSilenceSelectedToolbarIcon,
      GetPlayCurrentToolbarIcon,
      GetPlayLoopToolbarIcon,
      GetPlayNextToolbarIcon,
      GetPlayPreviousToolbarIcon,
      GetPlayStopToolbarIcon,
      GetGeneralPageToolbarIcon,
      GetAudioPageToolbarIcon,
  };
  fFetcher.fFail = true;
  // The failure must not be remembered as an empty icon: the loop below starts with this same
  // getter and expects a real one.
  EXPECT_THROW(GetEditArrowToolbarIcon(), std::runtime_error);
  for (TGetter getter : getters) {
    const TIconRef icon = getter();
    ASSERT_NE(icon, nullptr);
    // The same pointer again, not just an equal icon.
    EXPECT_EQ(getter(), icon);
  }
  // The 28 getter calls in the loop cost 14 fetches. The count runs from SetUp, so it also shows
  // that creating the skin fetches nothing.
  EXPECT_EQ(fFetcher.fFetches, 15);  // one failure, then one fetch per icon
  // The 32-pixel toolbar icons land in the canvas' 32-pixel area, the
  // effect switch in the 16-pixel one.
  DestroySkin();
  // With a new skin the getter has to make its icon again, which puts that icon's canvas on record
  // for the checks below.
  CreateSkin();
  GetPlayStopToolbarIcon();
  const auto& canvas = NSLumShellFake::GetRecord().iconCanvas;
  const auto alpha = [&canvas](int x, int y) {
    // Row times width plus x gives the pixel, at four bytes each, and byte 3 is its alpha.
    return canvas[(std::size_t(y) * NSLumShell::kIconCanvasWidth + x) * 4 + 3];
  };
  // The 32-pixel area starts at (132, 52). The stop sign is opaque in its middle and transparent
  // near the corner, so an icon drawn elsewhere or scaled to fill the area would fail one of the
  // two checks.
  EXPECT_EQ(alpha(132 + 16, 52 + 16), 255);
  EXPECT_EQ(alpha(132 + 1, 52 + 1), 0);
}

}  // namespace
