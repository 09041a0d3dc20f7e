// Areas to draw: the update region a view is asked to redraw, the clip of
// offscreen draw tools, the dirty area of a scaled view. A region keeps the
// cheap cases (nothing, everything, one rectangle) as plain values and holds a
// shape only when a union or intersection needs one; shapes are shared
// between copies and copied before a change. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/corvane/Geometry.h"
#include "platform/lumcommon/LumShape.h"

namespace NSCorvane {

// The platform's mutable shape.
using TNativeShape = NSLumShape::CShape*;

// A new shape covering the rectangle; std::bad_alloc when none can be made.
TNativeShape CreateMutableShapeFromRect(const TRect& rect);
TNativeShape CopyMutableShape(const NSLumShape::CShape& shape);

// Holds one shape for the regions that share it, with its bounds cached.
class CRegionShape {
 public:
  // Owned, count 1, bounds cached.
  static CRegionShape* CreateFromRect(const TRect& rect);
  // Owned, count 1; the shape is taken over.
  CRegionShape(TNativeShape shape, const TRect& bounds);
  // A shape of someone else's that is never released here; count 1.
  explicit CRegionShape(TNativeShape borrowedShape);
  ~CRegionShape();
  CRegionShape(const CRegionShape&) = delete;
  CRegionShape& operator=(const CRegionShape&) = delete;

  TNativeShape GetShape() const noexcept { return fShape; }
  TRect GetBounds();
  bool IsEmpty() const;
  // Each replaces the shape by the result; on failure the holder is unchanged.
  void IntersectShape(const NSLumShape::CShape& other);
  void UnionShape(const NSLumShape::CShape& other);
  void IntersectRect(const TRect& rect);
  void UnionRect(const TRect& rect);
  void ReleaseShape();

  void Retain() noexcept { ++fRefCount; }
  // Frees the holder with its last reference.
  static void Release(CRegionShape* holder) noexcept;
  std::int32_t GetRefCount() const noexcept { return fRefCount; }
  bool IsBorrowed() const noexcept { return fBorrowed != 0; }

 private:
  void Replace(TNativeShape shape);

  TNativeShape fShape;
  std::int32_t fRefCount = 1;
  std::int32_t fBorrowed = 0;
  bool fBoundsValid = false;
  TRect fBounds;
};

using CSharedShape = CRegionShape;

class CRegion {
 public:
  enum EState : std::int32_t { kEmpty = 0, kFull = 1, kRect = 2, kShape = 3, kNoValue = 4 };

  CRegion() = default;
  // Clamped to the coordinate range; empty below a width or height of 1e-5,
  // full when it equals kUnlimitedRect.
  explicit CRegion(const TRect& rect);
  // Wraps a shape that belongs to someone else (the shell's update region).
  explicit CRegion(TNativeShape borrowedShape);
  CRegion(const CRegion& other);
  CRegion& operator=(const CRegion& other);
  ~CRegion();

  EState GetState() const noexcept { return fState; }
  TRect GetBounds() const;
  bool IsEmpty() const;
  // Valid while the region is unchanged.
  TNativeShape GetNativeShape() const;

  void UnionRect(const TRect& rect);
  void IntersectRect(const TRect& rect);
  // States 1 and 2 become a shape of their area; the empty region stays empty.
  void MakeShape();
  void MakeUnique();
  void SetShape(CRegionShape* holder);

 private:
  void SetFromRect(const TRect& rect);
  void DropHolder() noexcept;
  // A shape left with no area is the empty region.
  void NormaliseShape();

  EState fState = kEmpty;
  CRegionShape* fHolder = nullptr;
  TRect fRect;
  mutable CRegionShape* fCachedShape = nullptr;
};

using TRegion = CRegion;

}  // namespace NSCorvane
