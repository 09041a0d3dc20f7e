/*
 * Writes 32-bit pixels straight into a locked bitmap, and paints frames put together from nine
 * images. For the bitmap, LockPixels stores the base address and row length that the pixel writes
 * go through, and Draw or the destructor gives the lock back, after which writes are dropped until
 * the next lock. For a frame, DrawNineSliceFrame first measures the four sides, then has
 * LayOutNineSliceSide fill a table of pieces, and last paints that table by the mode of each
 * index. The two halves share no state.
 */
#include "gui/graphics/PixelDrawing.h"

#include <algorithm>
#include <cmath>

#include "gui/graphics/ImageCache.h"
#include "gui/graphics/LumRasterSupport.h"

using namespace NSCorvane;

// ---- CLockableBitmap

CLockableBitmap::CLockableBitmap(std::uint32_t width, std::uint32_t height)
    : fBitmap(CreateBitmap32WithAlpha(width, height)), fWidth(width), fHeight(height) {}

CLockableBitmap::~CLockableBitmap() {
  // The raster lock goes before the reference to the bitmap it was taken from.
  Unlock();
  fBitmap.reset();
}

CLockableBitmap::CLockScope::CLockScope(CLockableBitmap& bitmap) : fBitmap(bitmap), fRowBytes(0) {
  // Only the outermost scope needs to lock; LockPixels itself returns at once when a lock is still
  // held from before.
  if (fBitmap.fLockCount == 0) fBitmap.LockPixels();
  ++fBitmap.fLockCount;
  fRowBytes = fBitmap.fRowBytes;
}

// Leaving a scope lowers the count only. The raster lock stays held until Draw or the destructor
// calls Unlock, so several scopes in a row cost one lock.
CLockableBitmap::CLockScope::~CLockScope() { --fBitmap.fLockCount; }

void CLockableBitmap::LockPixels() {
  if (fLock != nullptr) return;
  NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
  // Held in a local until every check has passed: the members change together at the end, so a
  // failure leaves the bitmap unlocked, and the handler gives the lock back before passing the
  // exception on.
  NSLumRaster::IPixelMapLock* lock = fBitmap->GetPixelMap()->LockPixelsForWriting(&result);
  try {
    CheckLumRasterResult(result);
    std::uint32_t* pixels = nullptr;
    CheckLumRasterResult(lock->GetWritablePixels32(&pixels));
    NSLumRaster::TPixelMapInfo info{};
    CheckLumRasterResult(lock->GetInfo(&info));
    fLock = lock;
    fBase = reinterpret_cast<std::uint8_t*>(pixels);
    fRowBytes = static_cast<std::int32_t>(info.rowBytes);
  } catch (...) {
    if (lock != nullptr) lock->Release();
    throw;
  }
}

// Clearing fBase is what makes PutPixel, FillRect and the span writer drop their writes. Calling
// this twice does no harm.
void CLockableBitmap::Unlock() noexcept {
  if (fLock != nullptr) fLock->Release();
  fLock = nullptr;
  fBase = nullptr;
}

namespace {
// Packs alpha, red, green and blue from the highest byte to the lowest: red 255, green 128, blue 0
// with alpha 255 gives 0xFFFF8000.
std::uint32_t ToWord(const TRGBAColor& c, std::uint32_t alpha) {
  return (alpha << 24) | (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) | c.blue;
}
// The result is cut, not rounded, and held to 0..255: coverage 0.5 of alpha 255 is 127.5 and gives
// 127.
std::uint32_t ScaledAlpha(float coverage, std::uint8_t alpha) {
  const float a = coverage * float(alpha);
  return a <= 0 ? 0u : a >= 255 ? 255u : static_cast<std::uint32_t>(a);
}
}  // namespace

void CLockableBitmap::PutPixel(std::int32_t x, std::int32_t y, std::uint32_t word) {
  // The signs are tested before the casts, since a negative coordinate would turn into a huge
  // unsigned one.
  if (fBase == nullptr || x < 0 || y < 0 || std::uint32_t(x) >= fWidth || std::uint32_t(y) >= fHeight) return;
  // Rows are fRowBytes apart, which need not be four times the width; the 64-bit product keeps the
  // offset of a far row from overflowing.
  reinterpret_cast<std::uint32_t*>(fBase + std::int64_t(y) * fRowBytes)[x] = word;
}

void CLockableBitmap::SetPixel(std::int32_t x, std::int32_t y, const TRGBAColor& color) {
  PutPixel(x, y, ToWord(color, color.alpha));
}

void CLockableBitmap::FillRect(const TRect& rect, const TRGBAColor& color) {
  if (fBase == nullptr) return;
  TRect r = rect;
  // The edge is the first argument on purpose: std::max and std::min return it when it is NaN, so
  // that the test below can reject it.
  r.left = std::max(r.left, 0.0f);
  r.top = std::max(r.top, 0.0f);
  r.right = std::min(r.right, float(fWidth));
  r.bottom = std::min(r.bottom, float(fHeight));
  // NaN edges fail these comparisons too.
  if (!(r.right > r.left) || !(r.bottom > r.top)) return;
  // Position and size are cut separately: left 1.5 and right 4.2 start at column 1 and fill
  // int(2.7) = 2 columns, 1 and 2. A rectangle less than one pixel wide or high fills nothing.
  const auto left = static_cast<std::uint32_t>(r.left), top = static_cast<std::uint32_t>(r.top);
  // The top edge lies below fHeight here, so the subtraction cannot wrap; the same holds for the
  // left edge and fWidth.
  const std::uint32_t rows = std::min(static_cast<std::uint32_t>(r.bottom - r.top), fHeight - top);
  const std::uint32_t columns = std::min(static_cast<std::uint32_t>(r.right - r.left), fWidth - left);
  const std::uint32_t word = ToWord(color, color.alpha);
  for (std::uint32_t y = top; y < top + rows; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(fBase + std::int64_t(y) * fRowBytes);
    std::fill(row + left, row + left + columns, word);
  }
}

// The end pixels get alpha by the part of them that is covered, those between get the full alpha.
// From 2.25 to 5.5 with alpha 255, pixel 2 is covered 0.75 and gets 191, pixels 3 and 4 get 255,
// and pixel 5 is covered 0.5 and gets 127.
void CLockableBitmap::DrawAntialiasedVerticalSpan(std::int32_t x, const TRGBAColor& color, float y1,
                                                  float y2) {
  if (fBase == nullptr || x < 0 || std::uint32_t(x) >= fWidth || !std::isfinite(y1) || !std::isfinite(y2))
    return;
  // The ends may come in either order; the code below relies on top not lying under bottom.
  if (y1 > y2) std::swap(y1, y2);
  // Ends beyond the bitmap only reach pixels that are dropped anyway.
  const float limit = float(fHeight);
  // Clamping also keeps the casts to int32 in range, however large the finite ends are.
  const float top = std::clamp(y1, -1.0f, limit), bottom = std::clamp(y2, -1.0f, limit);
  const auto height = static_cast<std::int32_t>(fHeight);
  auto t = static_cast<std::int32_t>(top);
  float topCoverage;
  if (t < height) {
    topCoverage = 1 - (top - float(t));
  } else {
    t = t - 1;
    topCoverage = 0;
  }
  auto b = static_cast<std::int32_t>(bottom);
  float bottomCoverage;
  if (b < height) {
    bottomCoverage = bottom - float(b);
  } else {
    // A bottom at the lower border covers the last row fully: with height 10, bottom 10 becomes
    // row 9 with coverage 1.
    b = b - 1;
    bottomCoverage = 1;
  }
  if (t == b) {
    // Both ends lie in one pixel, so the two coverages overlap: from 2.25 to 2.75 they are 0.75
    // and 0.75, and taking 1 off leaves the covered 0.5.
    PutPixel(x, t, ToWord(color, ScaledAlpha(topCoverage + bottomCoverage - 1, color.alpha)));
    return;
  }
  PutPixel(x, t, ToWord(color, ScaledAlpha(topCoverage, color.alpha)));
  for (std::int32_t y = std::max(t + 1, 0); y < b && y < height; ++y)
    PutPixel(x, y, ToWord(color, color.alpha));
  PutPixel(x, b, ToWord(color, ScaledAlpha(bottomCoverage, color.alpha)));
}

void CLockableBitmap::Draw(CDrawContext& context, const TPoint& point) {
  // Pixels must be locked again after a Draw before more can be written.
  Unlock();
  context.DrawImage(*fBitmap, point.x, point.y);
}

// ---- Nine-slice frames

namespace {

const TNineSliceImageSet& DefaultSet() {
  // Built once, at the first call, and shared by every set made from it.
  static const TNineSliceImageSet set = [] {
    TNineSliceImageSet s{};
    return s;
  }();
  return set;
}

// One image with the place it is painted at; a slot that no side fills keeps index 9 and is
// skipped when painting.
struct TNineSlicePiece {
  std::uint32_t index = 9;  // 9: no piece
  TRect rect;
};

// The image indices along one side, from its top or left end to the other. Each corner belongs to
// two sides.
struct TSide {
  bool vertical;
  std::uint32_t firstCorner, edge, secondCorner;
};
// The order left, top, right, bottom is also that of the thickness array in DrawNineSliceFrame.
constexpr TSide kSides[4] = {
    {true, 0, 3, 8},   // left
    {false, 0, 1, 2},  // top
    {true, 2, 5, 6},   // right
    {false, 8, 7, 6},  // bottom
};
// How each index is painted: 0 once at its own size (corners), 1 tiled along one direction
// (edges), 2 tiled both ways (centre).
constexpr int kModes[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};

// The first image present decides, in the order corner, edge, corner; a side without images has
// thickness 0 and so leaves its room to the centre.
float GetNineSliceSideThickness(const TNineSliceImageSet& set, const TSide& side) {
  for (std::uint32_t index : {side.firstCorner, side.edge, side.secondCorner}) {
    if (set.images[index].IsEmpty()) continue;
    const TPixelSize size = GetBitmapSize(set.images[index]);
    return float(side.vertical ? size.width : size.height);
  }
  return 0;
}

// Places the corners at the two ends and gives the edge what is left: a left side 100 high with
// corners 10 and 12 high leaves an edge of 78. The corners are placed even when they do not fit;
// the edge is then left out.
void LayOutNineSliceSide(std::array<TNineSlicePiece, 9>& pieces, const TNineSliceImageSet& set,
                         const TSide& side, const TPoint& start, float length, float thickness) {
  TRect strip = side.vertical ? TRect(start.x, start.y, start.x + thickness, start.y + length)
                              : TRect(start.x, start.y, start.x + length, start.y + thickness);
  if (!set.images[side.firstCorner].IsEmpty()) {
    const TPixelSize size = GetBitmapSize(set.images[side.firstCorner]);
    pieces[side.firstCorner] = {side.firstCorner, TRect(strip.left, strip.top, strip.left + float(size.width),
                                                        strip.top + float(size.height))};
    if (side.vertical)
      strip.top += float(size.height);
    else
      strip.left += float(size.width);
  }
  if (!set.images[side.secondCorner].IsEmpty()) {
    const TPixelSize size = GetBitmapSize(set.images[side.secondCorner]);
    if (side.vertical) {
      pieces[side.secondCorner] = {side.secondCorner, TRect(strip.left, strip.bottom - float(size.height),
                                                            strip.left + float(size.width), strip.bottom)};
      strip.bottom -= float(size.height);
    } else {
      pieces[side.secondCorner] = {side.secondCorner, TRect(strip.right - float(size.width), strip.top,
                                                            strip.right, strip.top + float(size.height))};
      strip.right -= float(size.width);
    }
  }
  if (strip.GetWidth() > 0 && strip.GetHeight() > 0 && !set.images[side.edge].IsEmpty())
    pieces[side.edge] = {side.edge, strip};
}

}  // namespace

TNineSliceImageSet::TNineSliceImageSet() = default;

TNineSliceImageSet MakeNineSliceImageSet(std::initializer_list<std::pair<std::uint32_t, TBitmapID>> pieces) {
  TNineSliceImageSet set = DefaultSet();
  // at() throws std::out_of_range for an index above 8; of two pairs with the same index the later
  // one wins.
  for (const auto& [index, image] : pieces) set.images.at(index) = image;
  return set;
}

void DrawTiledImage(CDrawContext& context, const TBitmapID& image, const TRect& piece) {
  const TPixelSize size = GetBitmapSize(image);
  const float w = float(size.width), h = float(size.height);
  // An image without area would never move the tiles on.
  if (!(w > 0) || !(h > 0)) return;
  const bool widthDiffers = piece.GetWidth() != w, heightDiffers = piece.GetHeight() != h;
  // A strip can be tiled in one direction only, so one of its sides has to equal the image's
  // exactly.
  if (widthDiffers && heightDiffers) return;
  if (widthDiffers) {
    // The last tile is cut to the rest: a piece 25 wide and an image 10 wide give tiles of 10, 10
    // and 5.
    for (float x = piece.left; x <= piece.right; x += w)
      context.DrawBitmapPart(image, x, piece.top, 0, 0, std::min(piece.right - x, w), h);
  } else {
    for (float y = piece.top; y <= piece.bottom; y += h)
      context.DrawBitmapPart(image, piece.left, y, 0, 0, w, std::min(piece.bottom - y, h));
  }
}

void DrawNineSliceFrame(CDrawContext& context, const TRect& rect, const TNineSliceImageSet& set) {
  std::array<TNineSlicePiece, 9> pieces{};
  float thickness[4];
  // All four come first, because the right and bottom strips start at their thickness from the far
  // border and the centre needs every one.
  for (int i = 0; i < 4; ++i) thickness[i] = GetNineSliceSideThickness(set, kSides[i]);
  // A corner is placed by both of its sides and the later call overwrites the earlier, so the
  // order of these four calls decides where corners of unequal size end up.
  LayOutNineSliceSide(pieces, set, kSides[0], rect.GetTopLeft(), rect.GetHeight(), thickness[0]);
  LayOutNineSliceSide(pieces, set, kSides[1], rect.GetTopLeft(), rect.GetWidth(), thickness[1]);
  LayOutNineSliceSide(pieces, set, kSides[2], TPoint(rect.right - thickness[2], rect.top), rect.GetHeight(),
                      thickness[2]);
  LayOutNineSliceSide(pieces, set, kSides[3], TPoint(rect.left, rect.bottom - thickness[3]), rect.GetWidth(),
                      thickness[3]);
  if (!set.images[kNineSliceCenter].IsEmpty()) {
    const TRect centre(rect.left + thickness[0], rect.top + thickness[1], rect.right - thickness[2],
                       rect.bottom - thickness[3]);
    if (centre.GetWidth() > 0 && centre.GetHeight() > 0)
      pieces[kNineSliceCenter] = {kNineSliceCenter, centre};
  }
  for (const TNineSlicePiece& piece : pieces) {
    if (piece.index > 8) continue;
    const TBitmapID& image = set.images[piece.index];
    switch (kModes[piece.index]) {
      case 0: context.DrawBitmap(image, piece.rect.left, piece.rect.top); break;
      // An edge strip may have taken its thickness from a corner. An edge image of another
      // thickness is then painted only if its length equals the strip's.
      case 1: DrawTiledImage(context, image, piece.rect); break;
      default: {
        // Tiled both ways; the last row and column are the parts of the
        // image that still fit, so a centre of any size is covered.
        const TPixelSize size = GetBitmapSize(image);
        const float w = float(size.width), h = float(size.height);
        if (!(w > 0) || !(h > 0)) break;
        const TRect& p = piece.rect;
        for (float y = p.top; y < p.bottom; y += h)
          for (float x = p.left; x < p.right; x += w)
            context.DrawBitmapPart(image, x, y, 0, 0, std::min(p.right - x, w), std::min(p.bottom - y, h));
      }
    }
  }
}
