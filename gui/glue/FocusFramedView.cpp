/*
 * Draws a list-box frame or a focus ring around one content view and keeps that content placed
 * inside it. The outer object turns a requested frame into larger bounds for the inner view, which
 * derives the drawn frame and the content rectangle back from those bounds. Focus and activation
 * changes only ask for a redraw.
 */
#include "gui/glue/FocusFramedView.h"

#include "gui/graphics/DrawContext.h"
#include "gui/graphics/Offscreen.h"

#include <algorithm>
#include <stdexcept>

using NSCorvane::TRect;

namespace {

// The frame rectangle inside bounds inset by d: none when the bounds are
// too small for it.
bool FrameInside(const TRect& bounds, float d, TRect& out) {
  out = bounds;
  // Bounds exactly 2 * d wide still have room and give a zero-width result. A width of 10 with d =
  // 6 needs 12, so out collapses to the top-left corner.
  if (d > 0 && (bounds.GetWidth() < 2 * d || bounds.GetHeight() < 2 * d)) {
    out = TRect(bounds.left, bounds.top, bounds.left, bounds.top);
    return false;
  }
  out.Inset(d);
  return true;
}

}  // namespace

float GetFocusFrameInset(std::int32_t style) {
  switch (style) {
    case kFocusFrameListBox:
    case kFocusFrameListBoxAlternate: return NSCorvane::GetListBoxFrameOutset();
    case kFocusFrameRingOnly: return 0;
    // An unknown style would take an inset that leaves no room for the content.
    default: throw std::invalid_argument("unknown focus frame style");
  }
}

CInternalFocusFramedView::CInternalFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style)
    : CABCView(parent, TRect(), "CInternalFocusFramedView"),
      fStyle(style),
      fInset(GetFocusFrameInset(style)) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
}

float CInternalFocusFramedView::GetMargin() const noexcept {
  return std::max(NSCorvane::GetFocusRingWidth(), fInset);
}

void CInternalFocusFramedView::SetContent(std::shared_ptr<ILayoutableView> content) {
  fContent = std::move(content);
  LayOutContent();
}

void CInternalFocusFramedView::LayOutContent() {
  if (!fContent) return;
  TRect frame;
  FrameInside(GetBounds(), GetMargin(), frame);
  fContent->SetFrame(frame);
}

void CInternalFocusFramedView::Draw(NSLumShell::IDrawTools* tools) {
  TRect frame;
  if (!FrameInside(GetBounds(), GetMargin() - fInset, frame)) return;
  NSCorvane::CDrawContext context(tools);
  if (fStyle == kFocusFrameRingOnly) {
    if (!fFocused) return;
    // The inset is 0 for this style, so the outset brings the ring back to the view's own bounds.
    TRect ring = frame;
    ring.Outset(NSCorvane::GetFocusRingWidth());
    NSCorvane::DrawFocusRing(context, ring, NSCorvane::GetFocusRingWidth());
    return;
  }
  NSCorvane::DrawListBoxFrame(context, frame, IsActive(), fFocused, false);
}

void CInternalFocusFramedView::ActivationChanged(bool) { Invalidate(); }

void CInternalFocusFramedView::FocusChanged(bool focused) {
  fFocused = focused;
  Invalidate();
}

CFocusFramedView::CFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style)
    : fView(NSLumShellGlue::MakeSharedView(new CInternalFocusFramedView(parent, style))) {}

CFocusFramedView::~CFocusFramedView() = default;

void CFocusFramedView::SetContentView(std::shared_ptr<ILayoutableView> content) {
  fView->SetContent(std::move(content));
}

void CFocusFramedView::SetFrame(const TRect& frame) {
  TRect bounds = frame;
  // With an inset of 1 and a ring of 3, the bounds grow by 2 on each side: the frame is drawn 2
  // inside them and the content lies 3 inside them. An empty frame is passed on without growing.
  if (!frame.IsEmpty()) {
    bounds.Inset(fView->GetInset());
    bounds.Outset(fView->GetMargin());
  }
  if (fView->MoveAndResize(bounds) != 0) fView->LayOutContent();
}

TRect CFocusFramedView::GetFrame() const {
  TRect frame;
  FrameInside(fView->GetBounds(), fView->GetMargin() - fView->GetInset(), frame);
  return frame;
}
