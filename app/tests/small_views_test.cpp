// The small views on the Qt shell: the scaled view's mappings and box
// filter, the static bitmap view, the focus frame's layout, the repeating
// push button under real input, and a gallery of all of them as a
// screenshot.
#include "app/PictureViews.h"

#include "app/ApplicationResourceIDs.h"
#include "app/Skin.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/FocusFramedView.h"
#include "gui/glue/NativeImages.h"
#include "gui/glue/OSLikePushButton.h"
#include "gui/glue/ScaledView.h"
#include "gui/glue/WindowGlue.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/Offscreen.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using NSCorvane::TRect;
using NSLumShell::EMouseAction;

namespace {

class CHostDialog final : public NSLumShellGlue::CABCModalDialog {
 public:
  CHostDialog(NSLumShell::IModalDialog* dialog, const int&)
      : CABCModalDialog(dialog, 480, 260, u"Small views") {}
};

class CResponder final : public NSVorlith::IExceptionResponder {
 public:
  void RespondToException(const std::exception& e) override { fShown.emplace_back(e.what()); }
  void RespondToUnknownException() override { fShown.emplace_back("?"); }
  std::vector<std::string> fShown;
};

// The application's part in drawing: the canvas binding of each paint, and
// the pictures of the bundle.
class CRun final : public NSLumShell::CRunBehaviorBase, public NSCorvane::IBitmapFetcher {
 public:
  NSLumShell::TResult BeginDrawing(NSLumShell::IDrawTools* tools, std::int64_t) override {
    NSCorvane::PushDrawContext(tools);
    return NSLumShell::kOK;
  }
  NSLumShell::TResult EndDrawing(NSLumShell::IDrawTools*) override {
    NSCorvane::PopDrawContext();
    return NSLumShell::kOK;
  }
  NSCorvane::TImageRef FetchBitmap(const NSCorvane::TPixelFormat& format,
                                   const NSCorvane::TBitmapID& id) override {
    return NSCorvane::FetchCachedBitmap(fCache, NSCorvane::GetPNGImageLib(), format, id);
  }
  std::int32_t ReleaseBitmap(const NSCorvane::TBitmapID& id) override { return fCache.RemoveImage(id); }
  NSCorvane::CImageCache fCache;
};

// A look of 1-pixel black and white squares (or one grey), counting its draws.
class CCheckerLook final : public IScaledViewLook {
 public:
  void DrawLook(NSLumShell::IDrawTools* tools) override {
    ++fDraws;
    NSCorvane::CDrawContext context(tools);
    context.FillRect(TRect(0, 0, 1000, 1000), NSCorvane::TRGBAColor{0, 0, 0, 255});
    for (int y = 0; y < fHeight; ++y)
      for (int x = (y % 2); x < fWidth; x += 2)
        context.FillRect(TRect(float(x), float(y), float(x + 1), float(y + 1)), fLight);
  }
  int fDraws = 0;
  int fWidth = 200, fHeight = 100;
  NSCorvane::TRGBAColor fLight{255, 255, 255, 255};
};

struct SmallViews : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetRunBehaviorForTests(&Shell(), &fRun);
    NSCorvane::InstallBitmapFetcher(&fRun);
    NSSniporaSkin::CreateSkin();
    fPrevious = NSVorlith::GetExceptionResponder();
    NSVorlith::SetExceptionResponder(&fResponder);
    fDialog = NSLumShellGlue::RunModalDialog<CHostDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, 0);
    ASSERT_NE(fDialog, nullptr);
    fWindow = fDialog->GetIWindow();
  }
  void TearDown() override {
    fDialog->Close();
    Shell().ProcessEvents();
    Shell().ProcessEvents();
    NSVorlith::SetExceptionResponder(fPrevious);
    NSSniporaSkin::DestroySkin();
    NSCorvane::InstallBitmapFetcher(nullptr);
    NSLumShell::SetRunBehaviorForTests(&Shell(), nullptr);
    NSLumShellUtils::CloseLumShell();
  }
  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }
  NSLumShellGlue::CABCView& Root() { return fDialog->GetRootView(); }

  // Paints the view into a bitmap of its size filled with the colour first.
  template <class TView>
  std::unique_ptr<NSCorvane::CVRAMBitmap> Paint(TView& view,
                                                NSCorvane::TRGBAColor background = {9, 9, 9, 255}) {
    const TRect bounds = view.GetBounds();
    auto bitmap =
        NSCorvane::CreateBitmap32(std::uint32_t(bounds.GetWidth()), std::uint32_t(bounds.GetHeight()));
    NSCorvane::COffscreen offscreen(bitmap.get(), bounds.GetTopLeft());
    NSCorvane::CDrawContext context(&offscreen);
    context.FillRect(bounds, background);
    view.Draw(context.GetDrawTools());
    return bitmap;
  }
  static std::array<std::uint8_t, 3> Pixel(NSCorvane::CVRAMBitmap& bitmap, std::uint32_t x, std::uint32_t y) {
    NSCorvane::CBitmapPixelLock lock(bitmap);
    const std::uint8_t* p = lock.GetRow(y) + x * 4;
    return {p[2], p[1], p[0]};
  }

  CRun fRun;
  CResponder fResponder;
  NSVorlith::IExceptionResponder* fPrevious = nullptr;
  CHostDialog* fDialog = nullptr;
  NSLumShell::IWindow* fWindow = nullptr;
};

TEST_F(SmallViews, ScaledViewMapsLogicalAndViewPixels) {
  CCheckerLook look;
  CScaledView scaled(Root(), look);
  CInternalScaledView& view = scaled.GetInternalView();
  struct {
    float logicalWidth, logicalHeight;
    TRect frame, logical, expectedView;
  } const rows[] = {
      // Half size: a 2 x 2 logical block per view pixel, moved by the view's top-left.
      {200, 100, {10, 20, 110, 70}, {10, 10, 12, 12}, {15, 25, 16, 26}},
      {200, 100, {10, 20, 110, 70}, {0, 0, 200, 100}, {10, 20, 110, 70}},
      // A right edge inside a view pixel takes that pixel (3 logical on 2 view).
      {3, 3, {0, 0, 2, 2}, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {3, 3, {0, 0, 2, 2}, {1, 1, 3, 3}, {0, 0, 2, 2}},
      {3, 3, {0, 0, 2, 2}, {2, 2, 3, 3}, {1, 1, 2, 2}},
      // Logical rectangles are held to the logical area.
      {200, 100, {0, 0, 100, 50}, {-50, -50, 500, 500}, {0, 0, 100, 50}},
      // Wide views: the products pass 32 bits.
      {60000, 10, {0, 0, 50000, 10}, {59999, 0, 60000, 10}, {49999, 0, 50000, 10}},
      // A logical size of 0 is held to 1; an empty view maps to nothing.
      {0, 0, {0, 0, 10, 10}, {0, 0, 1, 1}, {0, 0, 10, 10}},
      {10, 10, {5, 5, 5, 5}, {0, 0, 10, 10}, {5, 5, 5, 5}},
  };
  for (const auto& row : rows) {
    scaled.SetLogicalSize(row.logicalWidth, row.logicalHeight);
    scaled.SetFrame(row.frame);
    EXPECT_EQ(view.MapLogicalRectToView(row.logical), row.expectedView)
        << row.logicalWidth << " x " << row.logicalHeight << " at " << row.logical.left << ","
        << row.logical.top;
  }
  // Back from view to logical: the logical pixels whose view pixel lies inside.
  scaled.SetLogicalSize(200, 100);
  scaled.SetFrame(TRect(10, 20, 110, 70));
  EXPECT_EQ(view.MapViewRectToLogical(TRect(15, 25, 16, 26)), TRect(10, 10, 12, 12));
  EXPECT_EQ(view.MapViewRectToLogical(TRect(0, 0, 500, 500)), TRect(0, 0, 200, 100));
  scaled.SetLogicalSize(3, 3);
  scaled.SetFrame(TRect(0, 0, 2, 2));
  EXPECT_EQ(view.MapViewRectToLogical(TRect(1, 1, 2, 2)), TRect(2, 2, 3, 3));
}

TEST_F(SmallViews, ScaledViewAveragesTheLookAndDrawsItOnlyWhereItChanged) {
  CCheckerLook look;
  CScaledView scaled(Root(), look);
  scaled.SetLogicalSize(200, 100);
  scaled.SetFrame(TRect(10, 20, 110, 70));
  CInternalScaledView& view = scaled.GetInternalView();
  auto picture = Paint(view);
  EXPECT_EQ(look.fDraws, 1);
  // Two black and two white logical pixels on each view pixel.
  for (auto [x, y] : {std::pair{0u, 0u}, {99u, 49u}, {37u, 12u}})
    EXPECT_EQ(Pixel(*picture, x, y)[0], 127) << x;
  // Nothing changed: no new look, the same pixels; the same size keeps the offscreen.
  scaled.SetLogicalSize(200, 100);
  picture = Paint(view);
  EXPECT_EQ(look.fDraws, 1);
  EXPECT_TRUE(view.HasOffscreen());
  EXPECT_EQ(Pixel(*picture, 50, 25)[0], 127);
  // A changed area is drawn again.
  look.fLight = {255, 0, 0, 255};
  scaled.InvalidateLogicalRect(TRect(0, 0, 20, 20));
  picture = Paint(view);
  EXPECT_EQ(look.fDraws, 2);
  EXPECT_EQ(Pixel(*picture, 5, 5), (std::array<std::uint8_t, 3>{127, 0, 0}));
  EXPECT_EQ(Pixel(*picture, 50, 25), (std::array<std::uint8_t, 3>{127, 127, 127}));
}

TEST_F(SmallViews, AScaledViewLargerThanItsLookLeavesUnreachedPixelsAlone) {
  CCheckerLook look;
  look.fWidth = 5;
  look.fHeight = 5;
  CScaledView scaled(Root(), look);
  scaled.SetLogicalSize(5, 5);
  scaled.SetFrame(TRect(0, 0, 10, 10));
  auto picture = Paint(scaled.GetInternalView());
  // Logical column s lands on view column 2s; the odd columns receive nothing.
  EXPECT_EQ(Pixel(*picture, 0, 0)[0], 255);
  EXPECT_EQ(Pixel(*picture, 2, 0)[0], 0);
  EXPECT_EQ(Pixel(*picture, 1, 0)[0], 9);
  EXPECT_EQ(Pixel(*picture, 9, 9)[0], 9);
  // An empty view draws nothing at all.
  scaled.SetFrame(TRect(0, 0, 0, 0));
  auto bitmap = NSCorvane::CreateBitmap32(4, 4);
  NSCorvane::COffscreen offscreen(bitmap.get(), NSCorvane::TPoint(0, 0));
  NSCorvane::CDrawContext context(&offscreen);
  context.FillRect(TRect(0, 0, 4, 4), NSCorvane::TRGBAColor{9, 9, 9, 255});
  scaled.GetInternalView().Draw(context.GetDrawTools());
  EXPECT_EQ(Pixel(*bitmap, 0, 0)[0], 9);
}

TEST_F(SmallViews, StaticBitmapViewsTakeThePicturesSizeAndShowAPartOfIt) {
  NSSnipora::CStaticBitmapView logo(Root(), TRect(30, 40, 30, 40), "LabelEQ", "logo");
  EXPECT_EQ(logo.GetFrame(), TRect(30, 40, 94, 64));
  NSLumControls::TLayoutInfo info{};
  ASSERT_EQ(logo.GetLayoutInfo(&info), NSLumShell::kOK);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 24);
  EXPECT_EQ(info.spacing, 12);
  // A view smaller than its part shows the part's top-left only.
  NSSnipora::CStaticBitmapView check(Root(), TRect(0, 0, 8, 8), "CheckOK", "check");
  check.SetImageRect(TRect(8, 8, 16, 16));
  auto picture = Paint(check);
  const auto centre = Pixel(*picture, 0, 0);  // the picture's centre: white check mark or green
  EXPECT_NE(centre, (std::array<std::uint8_t, 3>{9, 9, 9}));
  // No picture: the view keeps its bounds and draws nothing.
  check.SetBitmap(NSCorvane::TBitmapID());
  EXPECT_EQ(check.GetFrame(), TRect(0, 0, 8, 8));
  EXPECT_EQ(Pixel(*Paint(check), 3, 3), (std::array<std::uint8_t, 3>{9, 9, 9}));
  EXPECT_THROW(NSSnipora::CStaticBitmapView(Root(), TRect(), "NoSuchPicture", "x"), NSVorlith::XNotFound);
}

TEST_F(SmallViews, TheFocusFrameLaysItsContentInside) {
  struct CContent final : ILayoutableView {
    void SetFrame(const TRect& frame) override { fFrame = frame; }
    TRect GetFrame() const override { return fFrame; }
    TRect fFrame{-1, -1, -1, -1};
  };
  const float inset = NSCorvane::GetListBoxFrameOutset();
  const float ring = NSCorvane::GetFocusRingWidth();
  const float m = std::max(inset, ring);
  for (std::int32_t style : {kFocusFrameListBox, kFocusFrameRingOnly}) {
    SCOPED_TRACE(style);
    const float styleInset = style == kFocusFrameRingOnly ? 0 : inset;
    CFocusFramedView framed(Root(), style);
    auto content = std::make_shared<CContent>();
    framed.SetContentView(content);
    framed.SetFrame(TRect(20, 20, 120, 60));
    // The internal view grows past the frame only where the ring is wider than the frame.
    TRect expected(20, 20, 120, 60);
    expected.Inset(styleInset);
    expected.Outset(m);
    EXPECT_EQ(framed.GetInternalView().GetBounds(), expected);
    EXPECT_EQ(framed.GetFrame(), TRect(20, 20, 120, 60));
    TRect inside(20, 20, 120, 60);
    inside.Inset(styleInset);
    EXPECT_EQ(content->fFrame, inside);
    // Too small for the margins: a zero-size content at the top-left; empty frames pass through.
    framed.SetFrame(TRect(20, 20, 20 + 2 * styleInset, 21));
    if (styleInset > 0) {
      EXPECT_EQ(content->fFrame.GetWidth(), 0);
    }
    framed.SetFrame(TRect(5, 5, 5, 5));
    EXPECT_EQ(framed.GetInternalView().GetBounds(), TRect(5, 5, 5, 5));
  }
  EXPECT_THROW(CFocusFramedView(Root(), 6124), std::invalid_argument);
}

class CButtonLog final : public IOSPushButtonBehaviour {
 public:
  std::int32_t ButtonPressed(COSLikePushButton&, const NSLumShell::TMouseEvent& event) override {
    fLog.push_back("pressed " + std::to_string(event.clickCount));
    return fAnswer;
  }
  void ButtonReleased(COSLikePushButton&) override { fLog.push_back("released"); }
  void ButtonClicked(COSLikePushButton&) override { fLog.push_back("clicked"); }
  void ButtonRepeat(COSLikePushButton&, std::int64_t elapsed) override {
    fLog.push_back(elapsed == 0 ? "action 0" : "repeat");
    if (elapsed != 0) fElapsed.push_back(elapsed);
  }
  bool ContextClick(COSLikePushButton&, std::uint32_t, const NSCorvane::TPoint&) override {
    fLog.push_back("context");
    return true;
  }
  void ButtonIdle(COSLikePushButton&, const NSLumShell::TInputState&) override {}
  std::int32_t fAnswer = kPushButtonTrack;
  std::vector<std::string> fLog;
  std::vector<std::int64_t> fElapsed;
};

TEST_F(SmallViews, APushButtonRepeatsWhileHeldInsideAndClicksOnlyOnARelease) {
  CButtonLog behaviour;
  auto button = NSLumShellGlue::MakeSharedView(new COSLikePushButton(
      Root(), TRect(10, 10, 30, 30), behaviour, NSSnipora::GetSkinBitmapID("ZoomInSymbol"), "zoom"));
  const auto mouse = [&](EMouseAction action, int x, int y) {
    NSLumShell::SendMouse(&Shell(), fWindow, action, x, y);
  };
  mouse(EMouseAction::kPress, 20, 20);
  ASSERT_TRUE(button->IsTracking());
  EXPECT_TRUE(button->IsPressed());
  // Repeats three intervals after the press, then every interval.
  const std::int64_t start = NSCorvane::GetMillisecondCount();
  button->IdleAt(start + 300);
  button->IdleAt(start + 400);
  button->IdleAt(start + 470);
  button->IdleAt(start + 530);
  // Out of the button the repeats stop and the look un-presses; back in they go on.
  mouse(EMouseAction::kMove, 50, 50);
  EXPECT_FALSE(button->IsPressed());
  button->IdleAt(start + 2000);
  mouse(EMouseAction::kMove, 25, 25);
  EXPECT_TRUE(button->IsPressed());
  mouse(EMouseAction::kRelease, 25, 25);
  EXPECT_FALSE(button->IsTracking());
  EXPECT_FALSE(button->IsPressed());
  // Released outside: no click. Refused: no action, not pressed.
  mouse(EMouseAction::kPress, 200, 200);  // far away: not the button, no double click
  mouse(EMouseAction::kRelease, 200, 200);
  mouse(EMouseAction::kPress, 15, 15);
  mouse(EMouseAction::kMove, 60, 15);
  mouse(EMouseAction::kRelease, 60, 15);
  behaviour.fAnswer = kPushButtonRefuse;
  mouse(EMouseAction::kPress, 200, 200);
  mouse(EMouseAction::kRelease, 200, 200);
  mouse(EMouseAction::kPress, 15, 15);
  EXPECT_FALSE(button->IsPressed());
  mouse(EMouseAction::kRelease, 15, 15);
  Shell().ProcessEvents();
  const std::vector<std::string> expected = {"pressed 1", "action 0",  "repeat",   "repeat",   "released",
                                             "clicked",   "pressed 1", "action 0", "released", "pressed 1"};
  // Presses close in time count as repeated clicks; the count does not matter here.
  for (std::string& entry : behaviour.fLog)
    if (entry.rfind("pressed ", 0) == 0) entry = "pressed 1";
  EXPECT_EQ(behaviour.fLog, expected);
  ASSERT_EQ(behaviour.fElapsed.size(), 2u);
  EXPECT_GE(behaviour.fElapsed[0], 400);  // 3 x 130 from the press, seen at the next tick
  EXPECT_LT(behaviour.fElapsed[0], 460);
  EXPECT_EQ(behaviour.fElapsed[1], 130);  // the tick at +470 was too early
  EXPECT_TRUE(fResponder.fShown.empty());
}

TEST_F(SmallViews, ADoubleClickedPushButtonDoesNotStayPressed) {
  CButtonLog behaviour;
  auto button = NSLumShellGlue::MakeSharedView(new COSLikePushButton(
      Root(), TRect(10, 10, 30, 30), behaviour, NSSnipora::GetSkinBitmapID("ScrollLeftSymbol"), "scroll"));
  for (int i = 0; i < 2; ++i) {
    NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kPress, 20, 20);
    NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kRelease, 20, 20);
  }
  Shell().ProcessEvents();
  EXPECT_FALSE(button->IsTracking());
  EXPECT_FALSE(button->IsPressed());
  button->IdleAt(NSCorvane::GetMillisecondCount() + 100000);  // no repeat after the end
  const std::vector<std::string> expected = {"pressed 1", "action 0", "released", "clicked",
                                             "pressed 2", "action 0", "released", "clicked"};
  EXPECT_EQ(behaviour.fLog, expected);
}

class CGradientLook final : public IScaledViewLook {
 public:
  void DrawLook(NSLumShell::IDrawTools* tools) override {
    NSCorvane::CDrawContext context(tools);
    context.FillRect(TRect(0, 0, 400, 80), NSCorvane::TRGBAColor{0x1E, 0x24, 0x2B, 255});
    for (int x = 0; x < 400; x += 2) {
      const double phase = x / 400.0 * 6.2831853 * 3;
      const int h = int(30 * std::abs(std::sin(phase)) * (0.4 + 0.6 * std::abs(std::cos(phase / 5))));
      context.FillRect(TRect(float(x), float(40 - h), float(x + 1), float(40 + h)),
                       NSCorvane::TRGBAColor{0x6F, 0xC3, 0x8B, 255});
    }
  }
};

TEST_F(SmallViews, Gallery) {
  CGradientLook look;
  // The list-box frame and the focus frame around a scaled waveform.
  auto listBox = NSLumShellGlue::MakeSharedView(
      new NSSnipora::CListBoxFrameView(Root(), TRect(16, 16, 216, 96), "list"));
  CFocusFramedView framed(Root(), kFocusFrameListBox);
  auto scaled = std::make_shared<CScaledView>(Root(), look);
  scaled->SetLogicalSize(400, 80);
  framed.SetContentView(scaled);
  framed.SetFrame(TRect(240, 16, 464, 96));
  CFocusFramedView ring(Root(), kFocusFrameRingOnly);
  ring.SetFrame(TRect(24, 24, 208, 88));
  // Logos and the driver's state.
  std::vector<std::shared_ptr<NSSnipora::CStaticBitmapView>> pictures;
  float x = 16;
  for (const char* name : {"LabelEQ", "LabelEnvelope", "LabelTransientShaper"}) {
    pictures.push_back(NSLumShellGlue::MakeSharedView(
        new NSSnipora::CStaticBitmapView(Root(), TRect(x, 120, x, 120), name, name)));
    x += 72;
  }
  pictures.push_back(NSLumShellGlue::MakeSharedView(
      new NSSnipora::CStaticBitmapView(Root(), TRect(240, 124, 240, 124), "CheckOK", "ok")));
  pictures.push_back(NSLumShellGlue::MakeSharedView(
      new NSSnipora::CStaticBitmapView(Root(), TRect(264, 124, 264, 124), "CheckNotOK", "not ok")));
  // The display group's push buttons, one held down.
  CButtonLog behaviour;
  std::vector<std::shared_ptr<COSLikePushButton>> buttons;
  x = 16;
  for (const char* name : {"ZoomInSymbol", "ZoomOutSymbol", "ScrollLeftSymbol", "ScrollRightSymbol"}) {
    buttons.push_back(NSLumShellGlue::MakeSharedView(new COSLikePushButton(
        Root(), TRect(x, 168, x + 16, 184), behaviour, NSSnipora::GetSkinBitmapID(name), name)));
    x += 20;
  }
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kPress, 16 + 20 + 8, 176);
  ASSERT_TRUE(NSLumShell::RenderWindow(&Shell(), fWindow));
  const std::string png = std::string(SNIPORA_SCREENSHOT_DIR) + "/small_views_gallery.png";
  ASSERT_TRUE(NSLumShell::SaveWindowImage(fWindow, png.c_str()));
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kRelease, 16 + 20 + 8, 176);
  EXPECT_TRUE(fResponder.fShown.empty());
}

}  // namespace

namespace {

// The pixels of a shell icon as the window toolbar gets them.
std::vector<std::uint32_t> ToolbarPixels(const NSLumShellUtils::TIconRef& icon) {
  NSLumShell::INativeImageService* service = nullptr;
  EXPECT_EQ(NSLumShellUtils::GetLumShell().GetNativeImageService(&service), NSLumShell::kOK);
  NSLumShell::INativeImage* native = nullptr;
  EXPECT_EQ(service->CreateNativeImage(icon.get(), &native), NSLumShell::kOK);
  NSLumShell::TToolbarImage image{};
  EXPECT_EQ(native->GetToolbarImage(&image), NSLumShell::kOK);
  std::vector<std::uint32_t> pixels(image.pixels, image.pixels + image.width * image.height);
  EXPECT_EQ(image.width, 32);
  native->Release();
  return pixels;
}

TEST_F(SmallViews, TemplateIconsAreOneColourThroughTheirPicturesAlpha) {
  // The preview icon has colours of its own; as a template only its shape stays.
  const NSLumShellUtils::TIconRef plain = NSSniporaSkin::GetPreviewPlayToolbarIcon();
  const NSLumShellUtils::TIconRef templated = NSCorvane::MakeTemplateImage(plain);
  ASSERT_NE(templated, nullptr);
  const std::vector<std::uint32_t> before = ToolbarPixels(plain), after = ToolbarPixels(templated);
  ASSERT_EQ(before.size(), after.size());
  std::set<std::uint32_t> coloursBefore, coloursAfter;
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i] >> 24, before[i] >> 24) << i;  // the same alpha
    if ((before[i] >> 24) == 0xFF) coloursBefore.insert(before[i] & 0xFFFFFF);
    if ((after[i] >> 24) == 0xFF) coloursAfter.insert(after[i] & 0xFFFFFF);
  }
  EXPECT_GT(coloursBefore.size(), 2u);
  EXPECT_EQ(coloursAfter.size(), 1u);
  // The transport icons come as templates from the skin.
  EXPECT_EQ(ToolbarPixels(NSSniporaSkin::GetPlayStopToolbarIcon())[16 * 32 + 16] >> 24, 0xFFu);
}

}  // namespace
