/*
 * Implements a push button that repeats while held, a container that draws a list frame or focus
 * ring around a child, and a view that shows a cached drawing. The button passes presses, repeats
 * and clicks to its behaviour object, with mouse capture tracking the pointer and an idle client
 * timing the repeats. The container and the cached view are thin outer classes over internal
 * views, to which they forward their calls. The cached view asks its look to draw only when marked
 * dirty, so a changed look must be followed by an invalidation.
 */
#include "mainwindow/waveform/PiecesStandIn.h"

#include <algorithm>
#include <cmath>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/Time.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/Offscreen.h"
#include "mainwindow/waveform/WaveformDrawing.h"

using NSCorvane::TRect;
using NSCorvane::TRGBAColor;

// ---- COSLikePushButton

COSLikePushButton::COSLikePushButton(NSLumShellGlue::CABCView& parent, const TRect& frame,
                                     IOSPushButtonBehaviour* behaviour, const NSCorvane::TBitmapID& icon,
                                     const char* name)
    : CViewBridge(parent, frame, name), fBehaviour(behaviour), fIcon(icon) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
  SetViewFlags(GetViewFlags() | 4);
}

// The idle client holds a pointer to this button, so it goes first, before a tick could reach a
// partly destroyed object.
COSLikePushButton::~COSLikePushButton() { fIdle.reset(); }

namespace {

// The icon where the skin has no picture for it: a plus, a minus or an arrow.
void DrawGlyph(NSCorvane::CDrawContext& context, const NSCorvane::TBitmapID& icon, const TRect& bounds,
               const TRGBAColor& color) {
  // Rounding the centre down puts the one-pixel bars below on whole pixels when the button has an
  // odd width or height.
  const float cx = std::floor((bounds.left + bounds.right) / 2.0f);
  const float cy = std::floor((bounds.top + bounds.bottom) / 2.0f);
  const auto is = [&icon](const char* name) {
    return icon.GetIndex() == NSSnipora::GetSkinBitmapID(name).GetIndex();
  };
  if (is("ZoomInSymbol") || is("ZoomOutSymbol")) {
    // From cx - 4 to cx + 5 is nine pixels, with the one at cx in the middle; the vertical bar has
    // the same span, so the plus is symmetric.
    context.FillRect(TRect(cx - 4, cy, cx + 5, cy + 1), color);
    if (is("ZoomInSymbol")) context.FillRect(TRect(cx, cy - 4, cx + 1, cy + 5), color);
    return;
  }
  // Any icon that is neither a zoom symbol nor the left arrow ends up as a right arrow.
  const float direction = is("ScrollLeftSymbol") ? -1.0f : 1.0f;
  // Five columns build a triangle from its tip. Pointing right, i = 0 draws one pixel at cx + 2
  // and i = 4 draws nine pixels at cx - 2; a direction of -1 mirrors this.
  for (int i = 0; i < 5; ++i) {
    const float x = cx + direction * (2.0f - static_cast<float>(i));
    context.FillRect(TRect(x, cy - static_cast<float>(i), x + 1, cy + static_cast<float>(i) + 1), color);
  }
}

}  // namespace

void COSLikePushButton::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const TRect bounds = GetBounds();
  const bool active = IsActive();
  const bool enabled = IsEnabled();
  const TRGBAColor face = fPressed
                              ? TRGBAColor{196, 200, 206, 255}
                              : (active ? TRGBAColor{238, 239, 241, 255} : TRGBAColor{246, 246, 246, 255});
  context.FillRect(bounds, face);
  context.FrameRect(bounds, TRGBAColor{0, 0, 0, 70}, 1.0f);
  const TRGBAColor ink = enabled && active ? TRGBAColor{50, 54, 60, 255} : TRGBAColor{50, 54, 60, 110};
  NSCorvane::TImageRef image = NSSnipora::FetchSkinImage(fIcon);
  if (!image) {
    DrawGlyph(context, fIcon, bounds, ink);
    return;
  }
  const NSCorvane::TPixelSize size = image->GetSize();
  // Centres the picture on a whole-pixel offset: a 16-pixel image in a 25-pixel button starts 4
  // pixels in. A larger image gets a negative offset and overhangs both sides.
  const float x = bounds.left + std::floor((bounds.GetWidth() - static_cast<float>(size.width)) / 2.0f);
  const float y = bounds.top + std::floor((bounds.GetHeight() - static_cast<float>(size.height)) / 2.0f);
  if (active && enabled) {
    context.DrawImage(*image, x, y);
  } else if (auto* pixels = dynamic_cast<NSCorvane::CVRAMBitmap*>(image.get())) {
    // An inactive or disabled button shows its picture at alpha 127 of 255, about half strength.
    if (auto faded = NSCorvane::CreateBitmapWithAlpha(*pixels, 127)) context.DrawImage(*faded, x, y);
  }
}

bool COSLikePushButton::MouseDown(const NSLumShell::TMouseEvent& event) {
  // A further press during tracking is swallowed, so the behaviour gets no second ButtonPressed
  // before the matching release.
  if (fTracking) return true;
  if (NSLumShellUtils::IsContextClick(event))
    return fBehaviour->ContextClick(
        *this, event.modifiers, NSCorvane::TPoint(static_cast<float>(event.x), static_cast<float>(event.y)));
  if (!NSLumShellUtils::IsPrimaryClick(event)) return false;
  fPressed = true;
  Invalidate();
  if (fBehaviour->ButtonPressed(*this, event) == kButtonTrack) {
    // The clock and count are set before the immediate first ButtonRepeat, so IdleTick measures
    // its longer first wait from the press.
    fLastActionMs = NSCorvane::GetMillisecondCount();
    fActionCount = 1;
    fBehaviour->ButtonRepeat(*this);
    fTracking = BeginMouseCapture(*this);
  } else {
    fPressed = false;
    Invalidate();
  }
  return true;
}

// The idle client lives only while the pointer is inside, so leaving the button stops both
// ButtonIdle and the repeats. A second inside notice keeps the running client.
void COSLikePushButton::MouseInsideChanged(bool inside) {
  if (inside && !fIdle)
    fIdle = std::make_unique<NSCorvane::CIdleClient<COSLikePushButton>>(22, this,
                                                                        &COSLikePushButton::IdleTick, false);
  if (!inside) fIdle.reset();
  Invalidate();
}

void COSLikePushButton::IdleTick() {
  NSLumShell::TInputState state{};
  GetInputState(state);
  fBehaviour->ButtonIdle(*this, state);
  if (!fPressed) return;
  const std::int64_t now = NSCorvane::GetMillisecondCount();
  const std::int64_t elapsed = now - fLastActionMs;
  // The first wait is three intervals: with fRepeatInterval at 100, the second action comes after
  // at least 300 ms and later ones after at least 100 ms. The 64-bit factor keeps the product from
  // overflowing.
  const std::int64_t threshold = fActionCount == 1 ? 3 * std::int64_t{fRepeatInterval} : fRepeatInterval;
  if (elapsed < threshold) return;
  ++fActionCount;
  // Counting on from now means a late tick gives one repeat, not a burst to catch up.
  fLastActionMs = now;
  fBehaviour->ButtonRepeat(*this);
}

// Dragging off the button lifts it without ending the capture, and IdleTick skips repeats while
// fPressed is false. Dragging back presses it again.
void COSLikePushButton::CaptureMouseDragged(const NSLumShell::TMouseEvent& event) {
  const bool inside = GetBounds().Contains(static_cast<float>(event.x), static_cast<float>(event.y));
  if (inside == fPressed) return;
  fPressed = inside;
  Invalidate();
}

// Also reached when capture ends for another reason than a release; the state is then reset and
// ButtonReleased sent, but no click follows.
void COSLikePushButton::CaptureMouseUp(const NSLumShell::TMouseEvent& event, std::int32_t reason) {
  if (reason == NSLumShellGlue::kCaptureButtonReleased) {
    // A quick second click still ends its own press.
    if (event.button != 0) return;
    EndMouseCaptureOf(*this, event);
  }
  fTracking = false;
  fPressed = false;
  Invalidate();
  const bool inside = GetBounds().Contains(static_cast<float>(event.x), static_cast<float>(event.y));
  // Released always precedes clicked, and both see the button already unpressed. The button must
  // survive ButtonReleased, because fBehaviour is read again for the click.
  fBehaviour->ButtonReleased(*this);
  if (inside && reason == NSLumShellGlue::kCaptureButtonReleased) fBehaviour->ButtonClicked(*this);
}

// ---- CFocusFramedView

class CInternalFocusFramedView final : public NSLumShellGlue::CABCView {
 public:
  CInternalFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style)
      : CABCView(parent, TRect(), "CInternalFocusFramedView"), fStyle(style) {
    SetDrawMode(NSLumShell::kDrawModeSelf);
  }

  // Room kept between the bounds and the content, wide enough for whichever is larger, the focus
  // ring or the frame.
  float Margin() const { return std::max(NSCorvane::GetFocusRingWidth(), GetFocusFrameInset(fStyle)); }
  // The rectangle inside the margin, or a zero-size one where the bounds are too small.
  TRect Inside(float by) const {
    const TRect bounds = GetBounds();
    // With by = 4, a width of 7 is less than 8, and insetting would make the edges cross.
    if (by > 0 && (bounds.GetWidth() < 2 * by || bounds.GetHeight() < 2 * by))
      return TRect(bounds.left, bounds.top, bounds.left, bounds.top);
    TRect rect = bounds;
    rect.Inset(by);
    return rect;
  }
  void LayOut() {
    if (fContent) fContent->SetFrame(Inside(Margin()));
  }

  void Draw(NSLumShell::IDrawTools* tools) override {
    NSCorvane::CDrawContext context(tools);
    // With a ring width of 4 and a frame inset of 1, the frame lies 3 inside the bounds and the
    // content 4 inside.
    const TRect frame = Inside(Margin() - GetFocusFrameInset(fStyle));
    if (frame.HasNoArea()) return;
    if (fStyle == kFocusFrameRingOnly) {
      if (fFocused) {
        TRect ring = frame;
        ring.Outset(3.0f);
        NSCorvane::DrawFocusRing(context, ring, 3.0f);
      }
      return;
    }
    NSCorvane::DrawListBoxFrame(context, frame, IsActive(), fFocused, false);
  }
  void ActivationChanged(bool) override { Invalidate(); }
  void FocusChanged(bool focused) override {
    fFocused = focused;
    Invalidate();
  }

  std::shared_ptr<ILayoutableView> fContent;
  bool fFocused = false;
  std::int32_t fStyle;
};

float GetFocusFrameInset(std::int32_t style) {
  if (style == kFocusFrameListBox || style == kFocusFrameListBoxAlternate)
    return NSCorvane::GetListBoxFrameOutset();
  if (style == kFocusFrameRingOnly) return 0;
  return 666;
}

CFocusFramedView::CFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style)
    : fView(NSLumShellGlue::MakeSharedView(new CInternalFocusFramedView(parent, style))) {}

CFocusFramedView::~CFocusFramedView() = default;

// Lays out at once, so content given after SetFrame still gets its place; null is accepted and
// leaves the frame without content.
void CFocusFramedView::SetContentView(const std::shared_ptr<ILayoutableView>& content) {
  fView->fContent = content;
  fView->LayOut();
}

void CFocusFramedView::SetFrame(const TRect& frame) {
  TRect bounds = frame;
  // Callers give the visible frame, while the view also needs room for the ring. With ring 4 and
  // inset 1, a width of 100 becomes 98, then 106, and GetFrame takes 3 off each side to return
  // 100. An empty frame isn't grown, or it would gain an area.
  if (!frame.IsEmpty()) {
    bounds.Inset(GetFocusFrameInset(fView->fStyle));
    bounds.Outset(fView->Margin());
  }
  if (fView->MoveAndResize(bounds) != 0) fView->LayOut();
}

TRect CFocusFramedView::GetFrame() const {
  return fView->Inside(fView->Margin() - GetFocusFrameInset(fView->fStyle));
}

// ---- CScaledView

class CInternalScaledView final : public NSLumShellGlue::CABCView {
 public:
  CInternalScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook* look)
      : CABCView(parent, TRect(-1, -1, 0, 0), "CInternalScaledView"), fLook(look) {
    SetDrawMode(NSLumShell::kDrawModeSelf);
    SetViewRecordWord5(1351);
  }

  void SetLogicalSize(float width, float height) {
    const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
    // Sizes are truncated first, so going from 300.2 to 300.9 keeps the cached bitmap. A real
    // change drops it, and the next Draw makes a new one and marks it dirty.
    if (fOffscreen && w == fWidth && h == fHeight) return;
    fOffscreen.reset();
    fWidth = w;
    fHeight = h;
    Invalidate();
  }
  void InvalidateAll() {
    fDirty = true;
    Invalidate();
  }

  // The look is drawn once into an offscreen of the logical size and shown
  // from there until something changes.
  void Draw(NSLumShell::IDrawTools* tools) override {
    // Also keeps a negative size from turning into a huge unsigned one in the bitmap call.
    if (fWidth <= 0 || fHeight <= 0) return;
    if (!fOffscreen) {
      fOffscreen =
          NSCorvane::CreateBitmap32(static_cast<std::uint32_t>(fWidth), static_cast<std::uint32_t>(fHeight));
      fDirty = true;
    }
    if (fDirty) {
      NSCorvane::COffscreen offscreen(fOffscreen.get(), NSCorvane::TPoint(0, 0));
      NSCorvane::CDrawContext offscreenContext(&offscreen);
      fLook->DrawLook(offscreenContext.GetDrawTools());
      // Cleared after the look has drawn, so an InvalidateAll made from within DrawLook doesn't
      // cause another rendering.
      fDirty = false;
    }
    NSCorvane::CDrawContext context(tools);
    const TRect bounds = GetBounds();
    context.DrawImage(*fOffscreen, bounds.left, bounds.top);
  }

 private:
  // Not owned; the look has to outlive the last Draw.
  IScaledViewLook* fLook;
  std::int32_t fWidth = 1, fHeight = 1;
  bool fDirty = true;
  std::unique_ptr<NSCorvane::CVRAMBitmap> fOffscreen;
};

CScaledView::CScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook* look)
    : fView(NSLumShellGlue::MakeSharedView(new CInternalScaledView(parent, look))) {}

CScaledView::~CScaledView() = default;

void CScaledView::SetFrame(const TRect& frame) { fView->MoveAndResize(frame); }

TRect CScaledView::GetFrame() const { return fView->GetBounds(); }

void CScaledView::SetLogicalSize(float width, float height) { fView->SetLogicalSize(width, height); }

// The rectangle is ignored: even a small change redraws the whole cached picture.
void CScaledView::InvalidateLogicalRect(const TRect&) { fView->InvalidateAll(); }

void CScaledView::InvalidateAll() { fView->InvalidateAll(); }

void CScaledView::SetInnerViewOption(bool flag) { fView->SetViewRecordWord6(flag ? 6901 : 6900); }
