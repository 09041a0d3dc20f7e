/*
 * Draws two simple views: a white box with a thin grey frame, and a picture chosen by bitmap id.
 * The picture view asks on each draw whether the bitmap can be fetched, and otherwise paints a
 * tick or a cross for the two ids it knows.
 */
#include "app/dialogs/DialogStandIns.h"

#include <algorithm>

#include "app/ApplicationResourceIDs.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"

namespace NSSnipora::NSDialogStandIns {

bool HasSkinPicture(const NSCorvane::TBitmapID& bitmap) noexcept {
  // A fetch that throws counts as a missing picture, which lets Draw fall back instead of failing.
  try {
    return NSCorvane::FetchBitmap(bitmap) != nullptr;
  } catch (...) {
    return false;
  }
}

CListBoxFrameView::CListBoxFrameView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                     const char* name)
    : CABCView(parent, frame, name) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
}

void CListBoxFrameView::Draw(NSLumShell::IDrawTools* tools) {
  const NSCorvane::TRect bounds = GetBounds();
  // Below two pixels either way, the one-pixel frame has no room for two separate edges.
  if (bounds.GetWidth() < 2 || bounds.GetHeight() < 2) return;
  NSCorvane::CDrawContext context(tools);
  context.FillRect(bounds, NSCorvane::TRGBAColor{255, 255, 255, 255});
  context.FrameRect(bounds, NSCorvane::TRGBAColor{150, 150, 150, 255}, 1);
}

CStaticBitmapView::CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                     const NSCorvane::TBitmapID& bitmap, const char* name)
    : CABCView(parent, frame, name), fBitmap(bitmap) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
}

void CStaticBitmapView::SetBitmap(const NSCorvane::TBitmapID& bitmap) {
  // Setting the same picture again causes no redraw.
  if (bitmap.GetResourceID() == fBitmap.GetResourceID() && bitmap.IsEmpty() == fBitmap.IsEmpty()) return;
  fBitmap = bitmap;
  Invalidate();
}

void CStaticBitmapView::Draw(NSLumShell::IDrawTools* tools) {
  if (fBitmap.IsEmpty()) return;
  const NSCorvane::TRect bounds = GetBounds();
  NSCorvane::CDrawContext context(tools);
  if (HasSkinPicture(fBitmap)) {
    context.DrawBitmap(fBitmap, bounds.left, bounds.top);
    return;
  }
  const bool ok = fBitmap.GetResourceID() == GetSkinBitmapID("CheckOK").GetResourceID();
  const bool notOK = fBitmap.GetResourceID() == GetSkinBitmapID("CheckNotOK").GetResourceID();
  // Any other picture that cannot be fetched leaves the view blank.
  if (!ok && !notOK) return;
  // The mark fills a square at the view's top left corner, with points given as fractions of its
  // side. In a view 20 by 16 at left 10, top 0, the side is 16 and the tick runs from (12, 8) to
  // (16, 12) to (23, 3), fractions cut off.
  const float side = std::min(bounds.GetWidth(), bounds.GetHeight());
  const auto x = [&](float f) { return static_cast<std::int32_t>(bounds.left + f * side); };
  const auto y = [&](float f) { return static_cast<std::int32_t>(bounds.top + f * side); };
  if (ok) {
    const NSCorvane::TRGBAColor green{40, 160, 60, 255};
    context.DrawLine(green, 2.5f, x(0.15f), y(0.55f), x(0.4f), y(0.8f));
    context.DrawLine(green, 2.5f, x(0.4f), y(0.8f), x(0.85f), y(0.2f));
  } else {
    const NSCorvane::TRGBAColor red{200, 40, 40, 255};
    context.DrawLine(red, 2.5f, x(0.2f), y(0.2f), x(0.8f), y(0.8f));
    context.DrawLine(red, 2.5f, x(0.8f), y(0.2f), x(0.2f), y(0.8f));
  }
}

}  // namespace NSSnipora::NSDialogStandIns
