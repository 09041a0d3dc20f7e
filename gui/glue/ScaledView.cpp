/*
 * Keeps a picture in logical pixels and repairs it only where it was invalidated, then reduces or
 * spreads it to the view's size on each redraw. Invalidation takes two paths that must stay
 * together: a dirty region in logical pixels for the offscreen, and a view rectangle that brings
 * about the redraw. Draw first lets the look repaint the dirty region, then averages the part
 * under the clip into a scratch bitmap and draws that. The mappings and the averaging share one
 * truncating division, so they agree on which view pixel a logical pixel belongs to. The static
 * bitmap view has no such stages and draws its image part unscaled.
 */
#include "gui/glue/ScaledView.h"

#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/Offscreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

using NSCorvane::TRect;

namespace {

constexpr std::int32_t kViewRecordWord5 = 1351;
constexpr std::int32_t kInnerViewOptionOn = 6901;
constexpr std::int32_t kInnerViewOptionOff = 6900;

// Products in 64 bits: a wide view times a logical edge passes 32 bits.
std::int64_t Scale(std::int64_t a, std::int64_t b, std::int64_t c) { return a * b / c; }

// Cuts toward zero and holds the result to the 32-bit range, so 3.9 gives 3 and an unlimited
// rectangle's edges stay usable. The negated comparisons also catch NaN, which fails the first one
// and gives the lowest value.
std::int64_t Truncated(float value) {
  if (!(value > -2147483648.0f)) return -2147483648LL;
  if (!(value < 2147483647.0f)) return 2147483647LL;
  return static_cast<std::int64_t>(value);
}

// The smallest logical index whose view pixel lies at or beyond x.
std::int64_t ViewEdgeToLogical(std::int64_t x, std::int64_t viewSize, std::int64_t logicalSize) {
  x = std::clamp<std::int64_t>(x, 0, viewSize);
  // The division may land one logical pixel early, and the loop corrects it. With 10 logical
  // pixels on 3 view pixels, x = 1 starts at 3, whose view pixel is 0, and moves on to 4, whose
  // view pixel is 1. The clamp above makes the loop end at logicalSize at the latest.
  std::int64_t s = Scale(logicalSize, x, viewSize);
  while (Scale(viewSize, s, logicalSize) < x) ++s;
  return s;
}

// A logical right (or bottom) edge that ends inside a view pixel takes it.
std::int64_t LogicalEndToView(std::int64_t end, std::int64_t viewSize, std::int64_t logicalSize) {
  // With 10 logical pixels on 3 view pixels, end 5 maps to 1 and so does its last pixel 4, so the
  // view end becomes 2. End 4 also maps to 1, but its last pixel 3 lies in view pixel 0, so 1 is
  // already past it.
  const std::int64_t view = Scale(viewSize, end, logicalSize);
  return view == Scale(viewSize, end - 1, logicalSize) ? view + 1 : view;
}

// Sums for one view pixel. The count also tells a black pixel from one that no logical pixel
// reached.
struct TAccumulator {
  std::uint32_t red = 0, green = 0, blue = 0, count = 0;
};

}  // namespace

// ---- CInternalScaledView

CInternalScaledView::CInternalScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook& look)
    : CABCView(parent, TRect(-1, -1, 0, 0), "CInternalScaledView"), fLook(look) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
  SetViewRecordWord5(kViewRecordWord5);
}

CInternalScaledView::~CInternalScaledView() = default;

// Fractions are cut and each edge is held to 1 through 65536, so 99.7 becomes 99 and NaN becomes
// 1. Dropping the offscreen is enough to have everything drawn again, because Draw marks a new one
// wholly dirty.
void CInternalScaledView::SetLogicalSize(float width, float height) {
  // Held to one pixel at least: the mappings divide by the logical size.
  const auto w = static_cast<std::int32_t>(std::clamp<std::int64_t>(Truncated(width), 1, 1 << 16));
  const auto h = static_cast<std::int32_t>(std::clamp<std::int64_t>(Truncated(height), 1, 1 << 16));
  if (fOffscreen && fLogicalWidth == w && fLogicalHeight == h) return;
  fOffscreen.reset();
  fLogicalWidth = w;
  fLogicalHeight = h;
  Invalidate();
}

// Both steps are needed: without the region the offscreen would keep its old pixels, and without
// the view rectangle no redraw would be asked for.
void CInternalScaledView::InvalidateLogicalRect(const TRect& rect) {
  fDirty.UnionRect(rect);
  InvalidateRect(MapLogicalRectToView(rect));
}

void CInternalScaledView::InvalidateAll() {
  // The region need not know the logical size, since Draw cuts it to the offscreen.
  fDirty = NSCorvane::CRegion(NSCorvane::kUnlimitedRect);
  Invalidate();
}

TRect CInternalScaledView::MapLogicalRectToView(const TRect& logical) const {
  const TRect bounds = GetBounds();
  const std::int64_t wv = Truncated(bounds.GetWidth()), hv = Truncated(bounds.GetHeight());
  if (wv <= 0 || hv <= 0) return TRect(bounds.left, bounds.top, bounds.left, bounds.top);
  const std::int64_t wl = fLogicalWidth, hl = fLogicalHeight;
  // Clamping comes before scaling, so a rectangle reaching past the picture marks only pixels of
  // the view. With 100 logical pixels on 50 view pixels, 11 to 13 becomes 5 to 7: pixel 11 falls
  // on 5 and pixel 12 on 6.
  const std::int64_t left = std::clamp<std::int64_t>(Truncated(logical.left), 0, wl);
  const std::int64_t top = std::clamp<std::int64_t>(Truncated(logical.top), 0, hl);
  const std::int64_t right = std::clamp<std::int64_t>(Truncated(logical.right), 0, wl);
  const std::int64_t bottom = std::clamp<std::int64_t>(Truncated(logical.bottom), 0, hl);
  TRect view(static_cast<float>(Scale(wv, left, wl)), static_cast<float>(Scale(hv, top, hl)),
             static_cast<float>(LogicalEndToView(right, wv, wl)),
             static_cast<float>(LogicalEndToView(bottom, hv, hl)));
  view.Offset(bounds.left, bounds.top);
  return view;
}

TRect CInternalScaledView::MapViewRectToLogical(const TRect& viewRect) const {
  const TRect bounds = GetBounds();
  const std::int64_t wv = Truncated(bounds.GetWidth()), hv = Truncated(bounds.GetHeight());
  // This also protects ViewEdgeToLogical, which divides by the view size.
  if (wv <= 0 || hv <= 0) return TRect();
  const std::int64_t wl = fLogicalWidth, hl = fLogicalHeight;
  // Left and right edges use the same mapping, so neighbouring view rectangles give logical ranges
  // that meet without gap or overlap. With 100 logical pixels on 50, view 5 to 7 gives 10 to 14.
  return TRect(static_cast<float>(ViewEdgeToLogical(Truncated(viewRect.left - bounds.left), wv, wl)),
               static_cast<float>(ViewEdgeToLogical(Truncated(viewRect.top - bounds.top), hv, hl)),
               static_cast<float>(ViewEdgeToLogical(Truncated(viewRect.right - bounds.left), wv, wl)),
               static_cast<float>(ViewEdgeToLogical(Truncated(viewRect.bottom - bounds.top), hv, hl)));
}

void CInternalScaledView::Draw(NSLumShell::IDrawTools* tools) {
  const std::int64_t wl = fLogicalWidth, hl = fLogicalHeight;
  if (!fOffscreen) {
    fOffscreen = NSCorvane::CreateBitmap32(static_cast<std::uint32_t>(wl), static_cast<std::uint32_t>(hl));
    // A new bitmap holds nothing of the look yet, whatever region was recorded before.
    fDirty = NSCorvane::CRegion(NSCorvane::kUnlimitedRect);
  }
  fDirty.IntersectRect(TRect(0, 0, static_cast<float>(wl), static_cast<float>(hl)));
  if (!fDirty.IsEmpty()) {
    NSCorvane::COffscreen offscreen(fOffscreen.get(), NSCorvane::TPoint(0, 0));
    // The dirty region is the context's clip, so the look can draw itself whole while only those
    // pixels change. The region is cleared after DrawLook returns; if that throws, it stays for
    // the next draw.
    NSCorvane::CDrawContext context(&offscreen, fDirty);
    fLook.DrawLook(context.GetDrawTools());
    fDirty = NSCorvane::CRegion();
  }

  NSCorvane::CDrawContext context(tools);
  const TRect bounds = GetBounds();
  const std::int64_t wv = Truncated(bounds.GetWidth()), hv = Truncated(bounds.GetHeight());
  if (wv <= 0 || hv <= 0) return;  // an empty view shows nothing
  TRect clip = context.GetClipBounds();
  if (!clip.Intersect(bounds)) return;
  const TRect logical = MapViewRectToLogical(clip);
  // The clip in view pixels, inside the view.
  const std::int64_t kl = std::clamp<std::int64_t>(Truncated(clip.left - bounds.left), 0, wv);
  const std::int64_t kt = std::clamp<std::int64_t>(Truncated(clip.top - bounds.top), 0, hv);
  const std::int64_t kr = std::clamp<std::int64_t>(Truncated(clip.right - bounds.left), 0, wv);
  const std::int64_t kb = std::clamp<std::int64_t>(Truncated(clip.bottom - bounds.top), 0, hv);
  // A clip narrower than a pixel can vanish here: 4.2 to 4.8 truncates to 4 and 4. No bitmap of
  // zero size is asked for.
  if (kr <= kl || kb <= kt) return;

  // The averages go into a bitmap of the clip's size, drawn in one call: the
  // screen's canvas is no pixel map here, and view pixels that no logical
  // pixel reaches stay transparent, so they keep what they show.
  const auto width = static_cast<std::uint32_t>(kr - kl), height = static_cast<std::uint32_t>(kb - kt);
  if (!fScratch || fScratch->GetInfo().width != width || fScratch->GetInfo().height != height)
    fScratch = NSCorvane::CreateBitmap32WithAlpha(width, height);
  {
    // Both locks end with this block, before DrawImage reads the scratch bitmap.
    NSCorvane::CBitmapPixelLock source(*fOffscreen);
    NSCorvane::CBitmapPixelLock target;
    target.LockForWriting(*fScratch);
    std::vector<TAccumulator> sums(width);
    // Finishes one view row. Rows outside the clip are not written, but the sums are cleared
    // either way, or they would leak into the next row's average.
    const auto writeRow = [&](std::int64_t row) {
      if (row >= kt && row < kb) {
        std::uint8_t* out = target.GetRow(static_cast<std::uint32_t>(row - kt));
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
          const TAccumulator& sum = sums[x];
          if (sum.count == 0) continue;
          out[2] = static_cast<std::uint8_t>(sum.red / sum.count);
          out[1] = static_cast<std::uint8_t>(sum.green / sum.count);
          out[0] = static_cast<std::uint8_t>(sum.blue / sum.count);
          out[3] = 0xFF;
        }
      }
      std::fill(sums.begin(), sums.end(), TAccumulator());
    };
    // The scratch bitmap may hold the last draw's pixels, and when the picture is enlarged some
    // rows and columns are never written below.
    for (std::uint32_t y = 0; y < height; ++y) std::fill_n(target.GetRow(y), std::size_t(width) * 4, 0);
    const std::int64_t sl = Truncated(logical.left), st = Truncated(logical.top);
    const std::int64_t sr = std::min<std::int64_t>(Truncated(logical.right), wl);
    const std::int64_t sb = std::min<std::int64_t>(Truncated(logical.bottom), hl);
    std::int64_t row = kt;
    for (std::int64_t t = st; t < sb; ++t) {
      const std::int64_t v = Scale(t, hv, hl);
      if (v != row) {
        writeRow(row);
        row = v;
      }
      const std::uint8_t* line = source.GetRow(static_cast<std::uint32_t>(t));
      for (std::int64_t s = sl; s < sr; ++s) {
        // Counted from the clip's left edge.
        const std::int64_t column = Scale(s, wv, wl) - kl;
        if (column < 0 || column >= static_cast<std::int64_t>(width)) continue;
        TAccumulator& sum = sums[static_cast<std::size_t>(column)];
        const std::uint8_t* p = line + s * 4;
        sum.red += p[2];
        sum.green += p[1];
        sum.blue += p[0];
        ++sum.count;
      }
    }
    // The loop writes a row only when the next one begins, so the last is still pending.
    writeRow(row);
  }
  context.DrawImage(*fScratch, bounds.left + static_cast<float>(kl), bounds.top + static_cast<float>(kt));
}

// ---- CScaledView

CScaledView::CScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook& look)
    : fView(NSLumShellGlue::MakeSharedView(new CInternalScaledView(parent, look))) {}

CScaledView::~CScaledView() = default;

void CScaledView::SetFrame(const TRect& frame) { fView->MoveAndResize(frame); }
TRect CScaledView::GetFrame() const { return fView->GetBounds(); }
void CScaledView::SetLogicalSize(float width, float height) { fView->SetLogicalSize(width, height); }
void CScaledView::InvalidateLogicalRect(const TRect& rect) { fView->InvalidateLogicalRect(rect); }
void CScaledView::InvalidateAll() { fView->InvalidateAll(); }
void CScaledView::SetInnerViewOption(bool flag) {
  fView->SetViewRecordWord6(flag ? kInnerViewOptionOn : kInnerViewOptionOff);
}

// ---- CStaticBitmapView

namespace NSCorvane {

TRect GetBitmapRect(const TBitmapID& bitmapID) {
  if (bitmapID.IsEmpty()) return TRect();
  const TPixelSize size = GetBitmapSize(bitmapID);
  return TRect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
}

CStaticBitmapView::CStaticBitmapView(NSLumShellGlue::CABCView& parent, const TRect& rect,
                                     const TBitmapID& bitmapID, const char* name)
    : CABCView(parent, rect, name), fBitmapID(bitmapID), fImageRect(GetBitmapRect(bitmapID)) {
  // An empty rectangle still gives the position: one at (10, 20) with a 32 by 16 image becomes 10,
  // 20, 42, 36.
  if (rect.IsEmpty() && !bitmapID.IsEmpty()) {
    TRect bounds = fImageRect;
    bounds.Offset(rect.left, rect.top);
    SetBounds(bounds);
  }
  SetDrawMode(NSLumShell::kDrawModeSelf);
}

CStaticBitmapView::~CStaticBitmapView() = default;

void CStaticBitmapView::SetBitmap(const TBitmapID& bitmapID) {
  fBitmapID = bitmapID;
  // This discards a part chosen through SetImageRect, so a part of the new image has to be set
  // after this call.
  fImageRect = GetBitmapRect(bitmapID);
  Invalidate();
}

void CStaticBitmapView::SetImageRect(const TRect& rect) {
  if (rect == fImageRect) return;
  fImageRect = rect;
  Invalidate();
}

void CStaticBitmapView::SetFrame(const TRect& frame) { MoveAndResize(frame); }
TRect CStaticBitmapView::GetFrame() const { return GetBounds(); }

void CStaticBitmapView::Draw(NSLumShell::IDrawTools* tools) {
  if (fBitmapID.IsEmpty()) return;
  CDrawContext context(tools);
  const TRect bounds = GetBounds();
  TRect part = fImageRect;
  if (!part.Intersect(GetBitmapRect(fBitmapID))) return;
  // The part is cut to the image, then to the view's size, and never stretched. For a 32 by 32
  // image, part 16, 0, 48, 32 and a 20 by 20 view, it becomes 16, 0, 32, 32 and then 16, 0, 32,
  // 20, drawn at the view's top-left corner.
  if (!part.Intersect(
          TRect(part.left, part.top, part.left + bounds.GetWidth(), part.top + bounds.GetHeight())))
    return;
  context.DrawBitmapPart(fBitmapID, bounds.left, bounds.top, part.left, part.top, part.GetWidth(),
                         part.GetHeight());
}

}  // namespace NSCorvane
