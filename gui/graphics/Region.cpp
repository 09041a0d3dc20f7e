/*
 * Keeps an area as nothing, everything, one rectangle or a platform shape, and moves between these
 * states as rectangles are added or cut away. CRegion holds the state; in the shape state it
 * points to a reference-counted CRegionShape that copies of the region share. Before a region
 * changes its shape it calls MakeUnique, since the operations of CRegionShape act on the holder
 * and would show in every region sharing it. Each of those operations builds its result in a new
 * shape and swaps it in.
 */
#include "gui/graphics/Region.h"

#include <memory>

namespace NSCorvane {

namespace {

NSLumShape::TShapeRect ToShapeRect(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }
TRect ToRect(const NSLumShape::TShapeRect& r) { return TRect(r.left, r.top, r.right, r.bottom); }

// The rectangle within the coordinate range; all zero when nothing is left.
TRect ClampToRange(const TRect& rect) {
  TRect c = rect;
  c.Intersect(kRegionLimitRect);
  return c;
}

}  // namespace

// The caller owns the new shape and has to delete it or hand it to a holder.
TNativeShape CreateMutableShapeFromRect(const TRect& rect) {
  return new NSLumShape::CShape(ToShapeRect(rect));
}

TNativeShape CopyMutableShape(const NSLumShape::CShape& shape) { return new NSLumShape::CShape(shape); }

// ---- CRegionShape

CRegionShape* CRegionShape::CreateFromRect(const TRect& rect) {
  // Owned here until the holder exists, so a failing allocation of the holder does not leak the
  // shape.
  std::unique_ptr<NSLumShape::CShape> shape(CreateMutableShapeFromRect(rect));
  auto* holder = new CRegionShape(shape.get(), rect.HasNoArea() ? kEmptyRect : rect);
  shape.release();
  return holder;
}

CRegionShape::CRegionShape(TNativeShape shape, const TRect& bounds)
    : fShape(shape), fBoundsValid(true), fBounds(bounds) {}

// The bounds are not known yet; GetBounds asks the shape at its first call.
CRegionShape::CRegionShape(TNativeShape borrowedShape) : fShape(borrowedShape), fBorrowed(1) {}

CRegionShape::~CRegionShape() { ReleaseShape(); }

TRect CRegionShape::GetBounds() {
  if (!fBoundsValid) {
    fBounds = fShape != nullptr ? ToRect(fShape->GetBounds()) : kEmptyRect;
    fBoundsValid = true;
  }
  return fBounds;
}

bool CRegionShape::IsEmpty() const { return fShape == nullptr || fShape->IsEmpty(); }

// Takes ownership of the shape, which must not be the current one, as that is deleted first when
// it is owned.
void CRegionShape::Replace(TNativeShape shape) {
  ReleaseShape();
  fShape = shape;
  // The new shape is this holder's own, whoever owned the old one.
  fBorrowed = 0;
  fBoundsValid = false;
}

// Works on a copy, which leaves a borrowed shape untouched and this holder unchanged if a step
// throws. A missing shape counts as an empty one. The current shape is freed only after the
// operation, so it may itself be passed in.
void CRegionShape::IntersectShape(const NSLumShape::CShape& other) {
  std::unique_ptr<NSLumShape::CShape> result(fShape ? CopyMutableShape(*fShape) : new NSLumShape::CShape());
  result->IntersectShape(other);
  Replace(result.release());
}

void CRegionShape::UnionShape(const NSLumShape::CShape& other) {
  std::unique_ptr<NSLumShape::CShape> result(fShape ? CopyMutableShape(*fShape) : new NSLumShape::CShape());
  result->UnionShape(other);
  Replace(result.release());
}

void CRegionShape::IntersectRect(const TRect& rect) {
  std::unique_ptr<NSLumShape::CShape> result(fShape ? CopyMutableShape(*fShape) : new NSLumShape::CShape());
  result->IntersectRect(ToShapeRect(rect));
  Replace(result.release());
}

void CRegionShape::UnionRect(const TRect& rect) {
  std::unique_ptr<NSLumShape::CShape> result(fShape ? CopyMutableShape(*fShape) : new NSLumShape::CShape());
  result->UnionRect(ToShapeRect(rect));
  Replace(result.release());
}

void CRegionShape::ReleaseShape() {
  // A borrowed shape is only forgotten; its owner deletes it.
  if (fShape != nullptr && fBorrowed == 0) delete fShape;
  fShape = nullptr;
}

void CRegionShape::Release(CRegionShape* holder) noexcept {
  if (holder != nullptr && --holder->fRefCount == 0) delete holder;
}

// ---- CRegion

CRegion::CRegion(const TRect& rect) { SetFromRect(rect); }

// The shape is not copied, so it has to outlive this region and the copies that still share the
// holder. A change to the region goes into a new shape, never into the borrowed one.
CRegion::CRegion(TNativeShape borrowedShape) {
  // An empty shape is the empty region.
  if (borrowedShape == nullptr || borrowedShape->IsEmpty()) return;
  fHolder = new CRegionShape(borrowedShape);
  fState = kShape;
}

// fCachedShape is not shared: each region makes its own when GetNativeShape needs it.
CRegion::CRegion(const CRegion& other) : fState(other.fState), fHolder(other.fHolder), fRect(other.fRect) {
  if (fHolder != nullptr) fHolder->Retain();
}

CRegion& CRegion::operator=(const CRegion& other) {
  if (this == &other) return *this;
  if (other.fHolder != nullptr) other.fHolder->Retain();
  DropHolder();
  fState = other.fState;
  fHolder = other.fHolder;
  fRect = other.fRect;
  return *this;
}

CRegion::~CRegion() {
  DropHolder();
  CRegionShape::Release(fCachedShape);
  fCachedShape = nullptr;
  fState = kNoValue;
}

// Leaves fState alone, so the caller must set a state that fits: kShape requires a holder.
void CRegion::DropHolder() noexcept {
  CRegionShape::Release(fHolder);
  fHolder = nullptr;
}

// Picks the cheapest state for the clamped rectangle. fRect has a meaning in the kRect state only.
void CRegion::SetFromRect(const TRect& rect) {
  DropHolder();
  const TRect c = ClampToRange(rect);
  if (c.IsEmpty()) {
    fState = kEmpty;
    fRect = kEmptyRect;
  } else if (c == kUnlimitedRect) {
    fState = kFull;
    fRect = kEmptyRect;
  } else {
    fState = kRect;
    fRect = c;
  }
}

void CRegion::NormaliseShape() {
  if (fState == kShape && fHolder->IsEmpty()) {
    DropHolder();
    fState = kEmpty;
    fRect = kEmptyRect;
  }
}

TRect CRegion::GetBounds() const {
  switch (fState) {
    case kRect: return fRect;
    case kShape: return fHolder->GetBounds();
    case kFull: return kUnlimitedRect;
    default: return kEmptyRect;
  }
}

bool CRegion::IsEmpty() const {
  if (fState == kEmpty) return true;
  if (fState == kShape) return fHolder->IsEmpty();
  return false;
}

// In the shape state this is the holder's own shape; otherwise it is a cached one that belongs to
// this region and that the caller must not delete. The cache is rewritten in place at each call,
// so a pointer from an earlier call then shows the new area.
TNativeShape CRegion::GetNativeShape() const {
  if (fState == kShape) return fHolder->GetShape();
  if (fState == kNoValue) return nullptr;
  const TRect value = fState == kFull ? kUnlimitedRect : fState == kRect ? fRect : kEmptyRect;
  if (fCachedShape == nullptr) {
    fCachedShape = CRegionShape::CreateFromRect(value);
  } else {
    *fCachedShape->GetShape() = NSLumShape::CShape(ToShapeRect(value));
  }
  return fCachedShape->GetShape();
}

// Stays a rectangle while one contains the other: 0,0,10,10 with 0,0,20,20 added becomes the
// larger one. With 5,5,20,20 added neither contains the other, and the region turns into a shape.
void CRegion::UnionRect(const TRect& rect) {
  const TRect c = ClampToRange(rect);
  // Adding nothing changes nothing, in every state.
  if (c.IsEmpty()) return;
  switch (fState) {
    case kEmpty: SetFromRect(rect); return;
    case kFull: return;
    case kRect:
      if (c.IsInside(fRect)) return;
      if (fRect.IsInside(rect)) {
        SetFromRect(c);
        return;
      }
      MakeShape();
      [[fallthrough]];
    case kShape:
      MakeUnique();
      fHolder->UnionRect(c);
      return;
    default: return;
  }
}

void CRegion::IntersectRect(const TRect& rect) {
  switch (fState) {
    case kRect:
      // No clamping is needed, as fRect is within the range already and can only shrink.
      if (!fRect.Intersect(rect) || fRect.IsEmpty()) {
        fState = kEmpty;
        fRect = kEmptyRect;
      }
      return;
    case kShape:
      MakeUnique();
      fHolder->IntersectRect(rect);
      // The cut may have left nothing, and an empty shape has to become the kEmpty state.
      NormaliseShape();
      return;
    case kFull: SetFromRect(rect); return;
    default: return;
  }
}

void CRegion::MakeShape() {
  // The empty region stays empty: a shape of nothing would only hide that.
  if (fState != kFull && fState != kRect) return;
  const TRect value = fState == kFull ? kUnlimitedRect : fState == kRect ? fRect : kEmptyRect;
  fHolder = CRegionShape::CreateFromRect(value);
  fState = kShape;
}

// A holder with one reference is kept even when its shape is borrowed, because the holder's
// operations never write into the old shape.
void CRegion::MakeUnique() {
  if (fState != kShape || fHolder->GetRefCount() <= 1) return;
  const TRect bounds = fHolder->GetBounds();
  std::unique_ptr<NSLumShape::CShape> copy(CopyMutableShape(*fHolder->GetShape()));
  // The new holder is complete before the old one is dropped, so a failed allocation leaves the
  // region as it was. The bounds are handed over and need not be worked out again.
  auto* holder = new CRegionShape(copy.get(), bounds);
  copy.release();
  DropHolder();
  fHolder = holder;
}

// The region adds its own reference and the caller keeps its own. A null holder changes nothing,
// and the present holder is not counted twice.
void CRegion::SetShape(CRegionShape* holder) {
  if (holder == nullptr || holder == fHolder) {
    if (holder != nullptr) fState = kShape;
    return;
  }
  holder->Retain();
  DropHolder();
  fHolder = holder;
  fState = kShape;
  NormaliseShape();
}

}  // namespace NSCorvane
