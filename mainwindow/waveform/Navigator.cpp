/*
 * Draws and operates a navigator: a scaled picture with a grip that marks a range on it.
 * CNavigatorView draws the background and holds the scaled content, shadow, overlay and grip
 * views, which its SetFrame places using the skin's insets. CGripView turns the range, given as
 * fractions of the grip area, into whole-pixel rectangles, and turns presses and drags into
 * INavigatorHandler calls. A drag does not move the grip by itself; its place changes when
 * SetRange or another layout recomputes it. Where the skin has no pictures, plain fills and frames
 * are drawn.
 */
#include "mainwindow/waveform/Navigator.h"

#include <algorithm>
#include <cmath>

#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "mainwindow/waveform/WaveformDrawing.h"

namespace NSNavigator {

using NSCorvane::TPoint;
using NSCorvane::TRect;
using NSCorvane::TRGBAColor;

namespace {

constexpr std::int32_t kCursorGripHover = 1404;
constexpr std::int32_t kCursorGripMove = 1405;
constexpr std::int32_t kCursorResizeVertical = 1504;
constexpr std::int32_t kCursorResizeHorizontal = 1505;

// A picture the skin lacks shows up as zero width; callers then paint a plain substitute.
bool HasImage(const NSCorvane::TBitmapID& id) { return NSSnipora::GetSkinImageSize(id).width > 0; }

}  // namespace

// The orientation picks the row and index the column: left, right, top, bottom, then top left, top
// right, bottom left, bottom right. Orientation 1 with index 2 calls GetVertZoomGripTop. Values
// outside the table give a default TBitmapID instead of reading past it.
NSCorvane::TBitmapID GetGripImage(const INavigatorSkin& skin, TNavigatorOrientation orientation,
                                  std::int32_t index) {
  using TGetter = NSCorvane::TBitmapID (INavigatorSkin::*)() const;
  static constexpr TGetter kGetters[3][8] = {
      {&INavigatorSkin::GetHorizZoomGripLeft, &INavigatorSkin::GetHorizZoomGripRight,
       &INavigatorSkin::GetHorizZoomGripTop, &INavigatorSkin::GetHorizZoomGripBottom,
       &INavigatorSkin::GetHorizZoomGripTopLeft, &INavigatorSkin::GetHorizZoomGripTopRight,
       &INavigatorSkin::GetHorizZoomGripBottomLeft, &INavigatorSkin::GetHorizZoomGripBottomRight},
      {&INavigatorSkin::GetVertZoomGripLeft, &INavigatorSkin::GetVertZoomGripRight,
       &INavigatorSkin::GetVertZoomGripTop, &INavigatorSkin::GetVertZoomGripBottom,
       &INavigatorSkin::GetVertZoomGripTopLeft, &INavigatorSkin::GetVertZoomGripTopRight,
       &INavigatorSkin::GetVertZoomGripBottomLeft, &INavigatorSkin::GetVertZoomGripBottomRight},
      {&INavigatorSkin::GetXYGripLeft, &INavigatorSkin::GetXYGripRight, &INavigatorSkin::GetXYGripTop,
       &INavigatorSkin::GetXYGripBottom, &INavigatorSkin::GetXYGripTopLeft,
       &INavigatorSkin::GetXYGripTopRight, &INavigatorSkin::GetXYGripBottomLeft,
       &INavigatorSkin::GetXYGripBottomRight}};
  if (index < 0 || index > 7 || orientation < 0 || orientation > 2) return NSCorvane::TBitmapID();
  return (skin.*kGetters[orientation][index])();
}

// The insets rectangle carries four margins, not a position: 0, 0, 100, 40 with margins 5, 2, 5, 2
// gives 5, 2, 95, 38. Nothing is clamped, so margins larger than the rectangle turn it inside out.
TRect InsetBy(const TRect& rect, const TRect& insets) {
  return TRect(rect.left + insets.left, rect.top + insets.top, rect.right - insets.right,
               rect.bottom - insets.bottom);
}

TRect OutsetBy(const TRect& rect, const TRect& insets) {
  return TRect(rect.left - insets.left, rect.top - insets.top, rect.right + insets.right,
               rect.bottom + insets.bottom);
}

namespace {

// From the grip (or the grip area) out to the navigator's bounds: the grip
// border, the handles, then the frame.
TRect OutsetToBounds(const TRect& rect, const INavigatorSkin& skin, TNavigatorOrientation orientation) {
  // CGripView::GetGripArea takes the same three insets off again in the opposite order. The two
  // have to stay matched, or the grip area no longer returns what SetFrame was given.
  return OutsetBy(
      OutsetBy(OutsetBy(rect, skin.GetGripBorderInsets(orientation)), skin.GetHandleInsets(orientation)),
      skin.GetFrameInsets(orientation));
}

}  // namespace

// ---- Shadow and overlay views

class CShadowView final : public NSLumShellGlue::CABCView {
 public:
  CShadowView(NSLumShellGlue::CABCView& parent, CNavigatorView& navigator, const INavigatorSkin& skin)
      : CABCView(parent, TRect(-10000, -10000, -9950, -9950), "CShadowView"),
        fNavigator(navigator),
        fImages(MakeNineSliceImageSet({{kNineSliceTopLeft, skin.GetShadowLeftTop()},
                                       {kNineSliceTop, skin.GetShadowTop()},
                                       {kNineSliceLeft, skin.GetShadowLeft()}})) {
    SetDrawMode(NSLumShell::kDrawModeSelf);
  }
  void Draw(NSLumShell::IDrawTools* tools) override {
    NSCorvane::CDrawContext context(tools);
    const TRect content = fNavigator.GetContentRect();
    if (HasImage(fImages.images[kNineSliceTop])) {
      DrawNineSliceFrame(context, content, fImages);
      return;
    }
    // Without the skin's pictures, a soft inner shadow along top and left.
    context.FillRect(TRect(content.left, content.top, content.right, content.top + 1),
                     TRGBAColor{0, 0, 0, 60});
    // Starting one pixel lower keeps the corner from being darkened twice.
    context.FillRect(TRect(content.left, content.top + 1, content.left + 1, content.bottom),
                     TRGBAColor{0, 0, 0, 40});
  }

 private:
  CNavigatorView& fNavigator;
  TNineSliceImageSet fImages;
};

class CAnimationSuperView final : public NSLumShellGlue::CABCView {
 public:
  CAnimationSuperView(NSLumShellGlue::CABCView& parent, INavigatorLook* look)
      : CABCView(parent, TRect(-10000, -10000, -9950, -9950), "CAnimationSuperView"), fLook(look) {
    SetDrawMode(NSLumShell::kDrawModeContainer);
  }
  void DrawOverlay(NSLumShell::IDrawTools* tools) override { fLook->DrawOverlay(tools); }

 private:
  INavigatorLook* fLook;
};

// ---- CGripView

CGripView::CGripView(NSLumShellGlue::CABCView& parent, CNavigatorView& navigator, INavigatorHandler* handler,
                     const INavigatorSkin* skin, TNavigatorOrientation orientation,
                     std::int32_t doubleClickMode)
    : CABCView(parent, TRect(-10000, -10000, -9900, -9960), "CGripView"),
      fNavigator(navigator),
      fHandler(handler),
      fSkin(skin),
      fOrientation(orientation),
      fDoubleClickMode(doubleClickMode) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
  SetViewFlags(GetViewFlags() | 4);
  const auto image = [this](std::int32_t i) { return GetGripImage(*fSkin, fOrientation, i); };
  fGripFrame = MakeNineSliceImageSet({{kNineSliceLeft, image(0)},
                                      {kNineSliceRight, image(1)},
                                      {kNineSliceTop, image(2)},
                                      {kNineSliceBottom, image(3)},
                                      {kNineSliceTopLeft, image(4)},
                                      {kNineSliceTopRight, image(5)},
                                      {kNineSliceBottomLeft, image(6)},
                                      {kNineSliceBottomRight, image(7)}});
  // Curtains cover the parts of a widened grip that lie outside its range. The left one has its
  // edge picture at its right end and the right one at its left, so both edges face the real
  // range.
  if (fOrientation == kNavigatorHorizontal) {
    fLeftCurtain = MakeNineSliceImageSet(
        {{kNineSliceTop, fSkin->GetCurtainsFill()}, {kNineSliceTopRight, fSkin->GetCurtainsEdge()}});
    fRightCurtain = MakeNineSliceImageSet(
        {{kNineSliceTopLeft, fSkin->GetCurtainsEdge()}, {kNineSliceTop, fSkin->GetCurtainsFill()}});
  }
  LayOut();
}

CGripView::~CGripView() = default;

TRect CGripView::GetGripArea() const {
  const TRect inner = InsetBy(InsetBy(GetBounds(), fSkin->GetFrameInsets(fOrientation)),
                              fSkin->GetHandleInsets(fOrientation));
  return InsetBy(inner, fSkin->GetGripBorderInsets(fOrientation));
}

void CGripView::SetRange(const TNavigatorRange& range) {
  fRange = range;
  LayOut();
}

void CGripView::SetFrame(const TRect& frame) {
  if (MoveAndResize(OutsetToBounds(frame, *fSkin, fOrientation)) == 2) LayOut();
}

void CGripView::Moved(std::int32_t, std::int32_t) { LayOut(); }

void CGripView::LayOut() {
  const TRect area = GetGripArea();
  const double w = area.GetWidth(), h = area.GetHeight();
  // Size is rounded from the difference, so rounding the two edges separately cannot change the
  // width of a shifted range. With length 100, end 0.757 and a start going from 0.253 to 0.256,
  // working from the low edge would put the end at 75 and then 76; the second branch works from
  // the end and keeps it at 76.
  const auto place = [](double start, double end, double previousEnd, double length, float& low,
                        float& high) {
    const auto size = static_cast<float>(std::floor((end - start) * length + 0.5));
    if (std::fabs(end - previousEnd) >= 1e-10) {
      low = static_cast<float>(std::floor(length * start + 0.5));
      high = low + size;
    } else {
      // Only the start moved: the far edge stays exactly where it was.
      high = static_cast<float>(std::floor(length * end + 0.5));
      low = high - size;
    }
  };
  TRect exact;
  place(fRange.fHorizontalStart, fRange.fHorizontalEnd, fPreviousRange.fHorizontalEnd, w, exact.left,
        exact.right);
  place(fRange.fVerticalStart, fRange.fVerticalEnd, fPreviousRange.fVerticalEnd, h, exact.top, exact.bottom);
  exact.Offset(area.left, area.top);
  // Remembered at every layout, so laying out the same range again, as after a resize, takes the
  // branch that works from the end.
  fPreviousRange = fRange;

  const TRect minimum = fSkin->GetGripMinimumInsets(fOrientation);
  const float minWidth = fOrientation == kNavigatorHorizontal ? 21.0f : 2.0f + minimum.left + minimum.right;
  const float minHeight = 2.0f + minimum.top + minimum.bottom;
  TRect grip = exact;
  // Too narrow a grip grows on both sides, with the odd pixel on the right: an exact rectangle
  // from 50 to 58 is 13 short of 21, so the grip becomes 44 to 65.
  if (const float c = minWidth - grip.GetWidth(); c > 0) {
    grip.left -= std::floor(c / 2.0f);
    grip.right += std::floor(c / 2.0f) + std::floor(std::fmod(c, 2.0f));
  }
  if (const float c = minHeight - grip.GetHeight(); c > 0) {
    grip.top -= std::floor(c / 2.0f);
    grip.bottom += std::floor(c / 2.0f) + std::floor(std::fmod(c, 2.0f));
  }
  // Growing near an end of the area can push the grip outside, as when 0 to 8 becomes -6 to 15.
  // Only grip is adjusted; exact keeps the true range.
  grip.MoveInsideKeepTopLeft(area);
  // A range too small for a pixel still leaves a one-pixel gap between the curtains. The grip was
  // copied earlier, so its size is not affected.
  if (exact.GetWidth() < 0.5f) exact.right += 1.0f;

  // fExactRect matters only to the curtains, which the other orientations do not draw.
  if (grip == fGripRect && (fOrientation != kNavigatorHorizontal || exact == fExactRect)) return;
  // Both the old and the new place need repainting, so this runs while fGripRect still holds the
  // old one.
  InvalidateRect(OutsetToBounds(fGripRect, *fSkin, fOrientation));
  InvalidateRect(OutsetToBounds(grip, *fSkin, fOrientation));
  fGripRect = grip;
  fExactRect = exact;
}

void CGripView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const TRect frame = OutsetToBounds(fGripRect, *fSkin, fOrientation);
  const bool skinned = HasImage(fGripFrame.images[kNineSliceLeft]);
  if (skinned) {
    DrawNineSliceFrame(context, frame, fGripFrame);
  } else {
    // Without the skin's pictures: a blue frame with a handle on each side.
    const bool active = IsActive();
    const TRGBAColor edge = active ? TRGBAColor{40, 110, 230, 255} : TRGBAColor{130, 130, 130, 255};
    TRect outline = OutsetBy(fGripRect, fSkin->GetGripBorderInsets(fOrientation));
    context.FrameRect(outline, edge, 2.0f);
    if (fOrientation == kNavigatorHorizontal) {
      const float cy = std::floor((outline.top + outline.bottom) / 2.0f);
      context.FillRect(TRect(outline.left - 5, cy - 5, outline.left, cy + 5), edge);
      context.FillRect(TRect(outline.right, cy - 5, outline.right + 5, cy + 5), edge);
    }
  }
  // A grip from 44 to 65 around an exact range from 50 to 58 gets curtains from 44 to 50 and from
  // 58 to 65. At an end of the area one strip can be empty and is skipped.
  if (fOrientation == kNavigatorHorizontal && !(fExactRect == fGripRect)) {
    const TRect left(fGripRect.left, frame.top + 4.0f, fExactRect.left, frame.bottom);
    const TRect right(fExactRect.right, frame.top + 4.0f, fGripRect.right, frame.bottom);
    if (HasImage(fLeftCurtain.images[kNineSliceTop])) {
      if (!left.HasNoArea()) DrawNineSliceFrame(context, left, fLeftCurtain);
      if (!right.HasNoArea()) DrawNineSliceFrame(context, right, fRightCurtain);
    } else {
      // The parts of the enlarged grip that lie outside the real range.
      const TRGBAColor curtain{40, 110, 230, 60};
      if (!left.HasNoArea())
        context.FillRect(TRect(left.left, fGripRect.top, left.right, fGripRect.bottom), curtain);
      if (!right.HasNoArea())
        context.FillRect(TRect(right.left, fGripRect.top, right.right, fGripRect.bottom), curtain);
    }
  }
}

std::vector<TRect> CGripView::GetOpaqueRects() {
  return {InsetBy(GetBounds(), fSkin->GetFrameInsets(fOrientation))};
}

bool CGripView::MouseWheel(const NSLumShell::TWheelEvent& event) {
  return fHandler->WheelTurned(fNavigator, event);
}

// Returns 0 for the top handle, 1 for bottom, 2 for left, 3 for right and -1 for none; callers
// rely on 2 and up meaning a horizontal resize. A zone lies just outside the grip, as deep as
// border and handle together: a right edge at 160, a border of 2 and a handle of 6 give 160 to
// 168. Other orientations have no handles.
std::int32_t CGripView::HandleAt(const TPoint& p) const {
  const TRect bh = fSkin->GetGripBorderInsets(kNavigatorHorizontal);
  const TRect hh = fSkin->GetHandleInsets(kNavigatorHorizontal);
  const TRect bv = fSkin->GetGripBorderInsets(kNavigatorVertical);
  const TRect hv = fSkin->GetHandleInsets(kNavigatorVertical);
  const TRect& g = fGripRect;
  if (fOrientation == kNavigatorHorizontal) {
    if (TRect(g.right, g.top, g.right + bh.right + hh.right, g.bottom).Contains(p)) return 3;
    if (TRect(g.left - bh.left - hh.left, g.top, g.left, g.bottom).Contains(p)) return 2;
  } else if (fOrientation == kNavigatorVertical) {
    if (TRect(g.left, g.top - bv.top - hv.top, g.right, g.top).Contains(p)) return 0;
    if (TRect(g.left, g.bottom, g.right, g.bottom + bv.bottom + hv.bottom).Contains(p)) return 1;
  }
  return -1;
}

// Starts a resize on a handle and a drag elsewhere. It answers false for a double click on a
// handle and, unless fDoubleClickMode is 1, for one elsewhere.
bool CGripView::MouseDown(const NSLumShell::TMouseEvent& event) {
  if (NSLumShellUtils::IsContextClick(event)) return false;
  fResizing = false;
  fPressPoint = TPoint(static_cast<float>(event.x), static_cast<float>(event.y));
  const std::int32_t edge = HandleAt(fPressPoint);
  const bool single = NSLumShellUtils::IsSingleClick(event);
  const bool doubleClick = NSLumShellUtils::IsDoubleClick(event);
  if (edge >= 0) {
    if (!single) return false;
    fResizing = true;
    fResizeEdge = edge;
    fHandler->GripResizeBegan(fNavigator);
    // Read once at the press; changing the modifier during the resize does not change fSymmetric.
    fSymmetric = NSLumShellUtils::IsModifierBit1Down(event.modifiers);
  } else {
    if (!(single || (doubleClick && fDoubleClickMode == 1))) return false;
    // A press beside the grip first reports where it landed as a fraction of the grip area: x 150
    // in an area from 100 to 300 gives 0.25, and an empty area gives 0 instead of dividing by
    // zero. The handler can thus move the grip before the drag begins.
    if (!fGripRect.Contains(fPressPoint)) {
      const TRect area = GetGripArea();
      const double x = area.GetWidth() > 0 ? (fPressPoint.x - area.left) / area.GetWidth() : 0.0;
      const double y = area.GetHeight() > 0 ? (fPressPoint.y - area.top) / area.GetHeight() : 0.0;
      fHandler->BackgroundClicked(fNavigator, x, y);
    }
    fHandler->GripDragBegan(fNavigator, event);
    // Sends a move with zero offsets, so the handler gets a GripMoved even if the mouse stays
    // still.
    MouseMoved(fPressPoint);
  }
  NSLumShell::IWindow* window = nullptr;
  NSLumShellUtils::CheckLumShellResult(GetIView()->GetWindow(&window));
  if (doubleClick)
    NSMouseCaptureUtils::BeginDoubleClickTracking(*this, window, GetIView());
  else
    NSMouseCaptureUtils::BeginClickTracking(*this, window, GetIView());
  // Set only after the start succeeded. If the shell refuses the capture, TrackingEnded has
  // already run and the exception leaves the flag false.
  fCapturing = true;
  NSLumShellUtils::UpdateCursor();
  return true;
}

// Offsets are measured from the press point, not from the previous move, so positions skipped by
// coalescing lose no distance.
void CGripView::MouseMoved(const TPoint& position) {
  const float dx = position.x - fPressPoint.x, dy = position.y - fPressPoint.y;
  if (fResizing)
    fHandler->GripResized(fNavigator, fResizeEdge, fSymmetric, dx, dy);
  else
    fHandler->GripMoved(fNavigator, dx, dy);
}

void CGripView::ModifiersChanged(std::uint32_t modifiers) { fHandler->ModifiersChanged(modifiers); }

bool CGripView::GetTrackingCursor(const TPoint&, const TPoint&, NSLumShell::ICursor** outCursor) {
  NSLumShell::ICursor* cursor = nullptr;
  NSSnipora::GetShellCursor(
      fResizing ? (fResizeEdge >= 2 ? kCursorResizeHorizontal : kCursorResizeVertical) : kCursorGripMove,
      cursor);
  if (outCursor) *outCursor = cursor;
  return true;
}

// Release and cancel are reported alike, as the reason is ignored. fCapturing is cleared first, so
// a handler that asks IsTracking during the call gets false.
void CGripView::TrackingEnded(std::int32_t) {
  fCapturing = false;
  if (fResizing)
    fHandler->GripResizeEnded(fNavigator);
  else
    fHandler->GripDragEnded(fNavigator);
}

bool CGripView::GetCursor(const NSLumShell::TMouseEvent& event, std::int32_t code,
                          NSLumShell::ICursor*& outCursor) {
  outCursor = nullptr;
  if (code != NSLumShell::kHoverCode) return false;
  const TPoint p(static_cast<float>(event.x), static_cast<float>(event.y));
  const std::int32_t edge = HandleAt(p);
  if (edge >= 2) return NSSnipora::GetShellCursor(kCursorResizeHorizontal, outCursor);
  if (edge >= 0) return NSSnipora::GetShellCursor(kCursorResizeVertical, outCursor);
  if (fGripRect.Contains(p)) return NSSnipora::GetShellCursor(kCursorGripHover, outCursor);
  return false;
}

// ---- CNavigatorView

CNavigatorView::CNavigatorView(NSLumShellGlue::CABCView& parent, INavigatorHandler* handler,
                               INavigatorLook* look, const INavigatorSkin* skin,
                               TNavigatorOrientation orientation, std::int32_t doubleClickMode)
    : CABCView(parent, TRect(-10000, -10000, -9900, -9960), "CNavigatorView"),
      fHandler(handler),
      fLook(look),
      fSkin(skin),
      fOrientation(orientation) {
  fScaledView = std::make_unique<CScaledView>(*this, *this);
  fShadow = NSLumShellGlue::MakeSharedView(new CShadowView(*this, *this, *skin));
  fAnimation = NSLumShellGlue::MakeSharedView(new CAnimationSuperView(*this, look));
  fGrip = NSLumShellGlue::MakeSharedView(
      new CGripView(*this, *this, handler, skin, orientation, doubleClickMode));
  SetDrawMode(NSLumShell::kDrawModeSelf);
  fScaledView->SetInnerViewOption(true);
}

CNavigatorView::~CNavigatorView() {
  // The views were given references to this navigator, so they are released in reverse order of
  // creation while its members still exist.
  fGrip.reset();
  fAnimation.reset();
  fShadow.reset();
  fScaledView.reset();
}

// contentFrame includes the room for the handles. With a left handle inset of 6, a grip border of
// 2 and a frame of 1, a content frame starting at 0 gives an area starting at 6 and bounds
// starting at -3.
void CNavigatorView::SetFrame(const TRect& contentFrame, const NSCorvane::TSize& logicalSize) {
  fScaledView->SetLogicalSize(logicalSize.width, logicalSize.height);
  const TRect handles = fSkin->GetHandleInsets(fOrientation);
  const TRect area = InsetBy(contentFrame, handles);
  const TRect bounds = OutsetToBounds(area, *fSkin, fOrientation);
  const int changed = MoveAndResize(bounds);
  if (changed != 2 && fScaledView->GetFrame() == area && fGrip->GetGripArea() == area) return;
  fScaledView->SetFrame(area);
  fShadow->MoveAndResize(bounds);
  fAnimation->MoveAndResize(area);
  fGrip->SetFrame(area);
}

void CNavigatorView::SetRange(const TNavigatorRange& range) { fGrip->SetRange(range); }

TRect CNavigatorView::GetGripArea() const { return fGrip->GetGripArea(); }

// Recovers the content frame given to SetFrame: with the numbers there, bounds at -3 lead inward
// to 6 and back out by the handle inset to 0.
TRect CNavigatorView::GetContentRect() const {
  const TRect area = InsetBy(InsetBy(InsetBy(GetBounds(), fSkin->GetFrameInsets(fOrientation)),
                                     fSkin->GetHandleInsets(fOrientation)),
                             fSkin->GetGripBorderInsets(fOrientation));
  return OutsetBy(area, fSkin->GetHandleInsets(fOrientation));
}

bool CNavigatorView::IsTracking() const { return fGrip->IsCapturing(); }

void CNavigatorView::InvalidateContent(const TRect& logicalRect) {
  fScaledView->InvalidateLogicalRect(logicalRect);
}

void CNavigatorView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  // Confines the look's background to the content rectangle, leaving the margin around it
  // untouched.
  NSCorvane::CClipScope clip(context, GetContentRect());
  if (!clip.IsEmpty()) fLook->DrawBackground(tools);
}

void CNavigatorView::ActivationChanged(bool) {
  Invalidate();
  fScaledView->InvalidateAll();
}

// A press that reaches the navigator itself only reports its position as a fraction; no drag
// starts, unlike in CGripView::MouseDown. Presses left of or above the grip area give negative
// fractions.
bool CNavigatorView::MouseDown(const NSLumShell::TMouseEvent& event) {
  if (NSLumShellUtils::IsContextClick(event) || !NSLumShellUtils::IsPrimaryClick(event)) return false;
  const TRect area = GetGripArea();
  const double x = area.GetWidth() > 0 ? (event.x - area.left) / area.GetWidth() : 0.0;
  const double y = area.GetHeight() > 0 ? (event.y - area.top) / area.GetHeight() : 0.0;
  fHandler->BackgroundClicked(*this, x, y);
  return true;
}

std::vector<TRect> CNavigatorView::GetOpaqueRects() { return {GetContentRect()}; }

// The look's content is drawn through here and not by Draw, which paints the background alone.
void CNavigatorView::DrawLook(NSLumShell::IDrawTools* tools) { fLook->DrawContent(tools); }

}  // namespace NSNavigator
