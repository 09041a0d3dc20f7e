// Mutable shapes in float coordinates: the areas that the shell hands to a
// view to redraw and that the raster library clips a canvas to. A shape is a
// list of rectangles that never overlap, so its area is the sum of theirs and
// emptiness needs no geometry. Qt's own regions hold integers only, which
// would round away the half pixels the views work with. Header-only, so the
// shell and the raster library share it without linking each other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace NSLumShape {

struct TShapeRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  bool HasNoArea() const { return !(right > left) || !(bottom > top); }
  bool operator==(const TShapeRect&) const = default;
};

class CShape {
 public:
  CShape() = default;
  explicit CShape(const TShapeRect& rect) { UnionRect(rect); }

  const std::vector<TShapeRect>& GetRects() const { return fRects; }
  bool IsEmpty() const { return fRects.empty(); }

  // The smallest rectangle holding every part; all zero for an empty shape.
  TShapeRect GetBounds() const {
    if (fRects.empty()) return TShapeRect{};
    TShapeRect b = fRects.front();
    for (const TShapeRect& r : fRects) {
      b.left = std::min(b.left, r.left);
      b.top = std::min(b.top, r.top);
      b.right = std::max(b.right, r.right);
      b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
  }

  void IntersectRect(const TShapeRect& rect) {
    std::vector<TShapeRect> kept;
    kept.reserve(fRects.size());
    for (const TShapeRect& r : fRects) {
      const TShapeRect c{std::max(r.left, rect.left), std::max(r.top, rect.top),
                         std::min(r.right, rect.right), std::min(r.bottom, rect.bottom)};
      if (!c.HasNoArea()) kept.push_back(c);
    }
    fRects.swap(kept);
  }

  // Adds only the parts of the rectangle that no part covers yet.
  void UnionRect(const TShapeRect& rect) {
    if (rect.HasNoArea()) return;
    std::vector<TShapeRect> pieces{rect};
    for (const TShapeRect& r : fRects) {
      std::vector<TShapeRect> rest;
      for (const TShapeRect& p : pieces) Subtract(p, r, rest);
      pieces.swap(rest);
      if (pieces.empty()) return;
    }
    fRects.insert(fRects.end(), pieces.begin(), pieces.end());
  }

  void UnionShape(const CShape& other) {
    if (&other == this) return;
    for (const TShapeRect& r : other.fRects) UnionRect(r);
  }

  void IntersectShape(const CShape& other) {
    if (&other == this) return;
    CShape result;
    for (const TShapeRect& r : other.fRects) {
      CShape part(*this);
      part.IntersectRect(r);
      // The other's parts are disjoint, so the pieces are too.
      result.fRects.insert(result.fRects.end(), part.fRects.begin(), part.fRects.end());
    }
    fRects.swap(result.fRects);
  }

 private:
  // The parts of p outside r, as up to four disjoint bands.
  static void Subtract(const TShapeRect& p, const TShapeRect& r, std::vector<TShapeRect>& out) {
    if (r.left >= p.right || r.right <= p.left || r.top >= p.bottom || r.bottom <= p.top) {
      out.push_back(p);
      return;
    }
    const float midTop = std::max(p.top, r.top);
    const float midBottom = std::min(p.bottom, r.bottom);
    if (r.top > p.top) out.push_back({p.left, p.top, p.right, r.top});
    if (r.bottom < p.bottom) out.push_back({p.left, r.bottom, p.right, p.bottom});
    if (r.left > p.left) out.push_back({p.left, midTop, r.left, midBottom});
    if (r.right < p.right) out.push_back({r.right, midTop, p.right, midBottom});
  }

  std::vector<TShapeRect> fRects;
};

}  // namespace NSLumShape
