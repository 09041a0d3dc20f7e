// Regions: one table of constructions and operations with the state and
// bounds they leave, then the sharing and borrowing of shapes.
#include "gui/graphics/Region.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace NSCorvane;

namespace {

struct TStep {
  enum { kUnion, kIntersect } op;
  TRect rect;
};

// A case starts from one region, applies its steps in order and compares what is left at the end;
// the states between steps are not checked.
struct TRegionCase {
  const char* name;
  // When true, the region is default constructed and start is ignored.
  bool startEmpty;
  TRect start;
  std::vector<TStep> steps;
  CRegion::EState state;
  TRect bounds;
};

// The second square lies inside the first and the third touches neither, so the pairs give
// containment both ways and a disjoint union whose bounds are 0 to 30.
const TRect kSquare10(0, 0, 10, 10);
const TRect kSquare2to5(2, 2, 5, 5);
const TRect kFarSquare(20, 20, 30, 30);

}  // namespace

TEST(Region, TableOfCases) {
  // Only kUnlimitedRect gives the full state; larger finite rectangles are clamped and stay plain
  // rectangles. Containment either way also keeps a plain rectangle, while a disjoint union needs
  // a shape. In the gap case the cut from x = 12 to 18 overlaps the bounds 0 to 30 but neither
  // part, so emptiness has to come from the parts and not from the bounds. A shape cut down to the
  // single piece (25, 20, 30, 30) stays a shape and does not turn back into a plain rectangle.
  const std::vector<TRegionCase> cases = {
      {"beyond the range on every side is clamped, not full",
       false,
       TRect(-40000, -40000, 40000, 40000),
       {},
       CRegion::kRect,
       kRegionLimitRect},
      {"the full rectangle", false, kUnlimitedRect, {}, CRegion::kFull, kUnlimitedRect},
      {"zero width", false, TRect(5, 0, 5, 10), {}, CRegion::kEmpty, kEmptyRect},
      {"union with a square inside",
       false,
       kSquare10,
       {{TStep::kUnion, kSquare2to5}},
       CRegion::kRect,
       kSquare10},
      {"union with a square around",
       false,
       kSquare2to5,
       {{TStep::kUnion, kSquare10}},
       CRegion::kRect,
       kSquare10},
      {"union of disjoint squares",
       false,
       kSquare10,
       {{TStep::kUnion, kFarSquare}},
       CRegion::kShape,
       TRect(0, 0, 30, 30)},
      {"intersection of disjoint squares",
       false,
       kSquare10,
       {{TStep::kIntersect, kFarSquare}},
       CRegion::kEmpty,
       kEmptyRect},
      {"empty united with a rectangle",
       true,
       {},
       {{TStep::kUnion, kSquare2to5}},
       CRegion::kRect,
       kSquare2to5},
      {"empty united with a zero-area rectangle stays empty",
       true,
       {},
       {{TStep::kUnion, TRect(3, 3, 3, 9)}},
       CRegion::kEmpty,
       kEmptyRect},
      {"full intersected with a zero-area rectangle is empty",
       false,
       kUnlimitedRect,
       {{TStep::kIntersect, TRect(1, 4, 8, 4)}},
       CRegion::kEmpty,
       kEmptyRect},
      {"full intersected with a rectangle",
       false,
       kUnlimitedRect,
       {{TStep::kIntersect, kSquare2to5}},
       CRegion::kRect,
       kSquare2to5},
      {"full united stays full",
       false,
       kUnlimitedRect,
       {{TStep::kUnion, kSquare2to5}},
       CRegion::kFull,
       kUnlimitedRect},
      {"a shape intersected down to nothing is empty",
       false,
       kSquare10,
       {{TStep::kUnion, kFarSquare}, {TStep::kIntersect, TRect(12, 0, 18, 40)}},
       CRegion::kEmpty,
       kEmptyRect},
      {"a shape intersected to one part",
       false,
       kSquare10,
       {{TStep::kUnion, kFarSquare}, {TStep::kIntersect, TRect(25, 0, 40, 40)}},
       CRegion::kShape,
       TRect(25, 20, 30, 30)},
      {"a shape united with nothing keeps its bounds",
       false,
       kSquare10,
       {{TStep::kUnion, kFarSquare}, {TStep::kUnion, TRect(50, 50, 50, 60)}},
       CRegion::kShape,
       TRect(0, 0, 30, 30)},
      {"a rectangle united beyond the range is clamped",
       false,
       kSquare10,
       {{TStep::kUnion, TRect(-50000, -50000, 50000, 50000)}},
       CRegion::kRect,
       kRegionLimitRect},
  };
  for (const TRegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRegion region = c.startEmpty ? CRegion() : CRegion(c.start);
    for (const TStep& step : c.steps) {
      if (step.op == TStep::kUnion)
        region.UnionRect(step.rect);
      else
        region.IntersectRect(step.rect);
    }
    EXPECT_EQ(region.GetState(), c.state);
    EXPECT_EQ(region.GetBounds(), c.bounds);
    // IsEmpty has to agree with the state in every case, including regions that became empty
    // through a step.
    EXPECT_EQ(region.IsEmpty(), c.state == CRegion::kEmpty);
  }
}

TEST(Region, ShapesAreSharedUntilChanged) {
  CRegion first(kSquare10);
  first.UnionRect(kFarSquare);
  CRegion second(first);
  // Equal pointers show that copying a region shares the shape instead of duplicating it.
  EXPECT_EQ(second.GetNativeShape(), first.GetNativeShape());
  // Changing one sharer has to give it a shape of its own first, otherwise the bounds of the first
  // region would grow to 50 as well.
  second.UnionRect(TRect(40, 40, 50, 50));
  EXPECT_NE(second.GetNativeShape(), first.GetNativeShape());
  EXPECT_EQ(first.GetBounds(), TRect(0, 0, 30, 30));
  EXPECT_EQ(second.GetBounds(), TRect(0, 0, 50, 50));
  const CRegion& itself = first;
  // In a self-assignment, letting go of the old shape before taking the new one would lose the
  // only shape there is.
  first = itself;
  EXPECT_EQ(first.GetBounds(), TRect(0, 0, 30, 30));
  // The second region gives up its own shape here and goes back to sharing.
  second = first;
  EXPECT_EQ(second.GetNativeShape(), first.GetNativeShape());
}

TEST(Region, ABorrowedShapeIsNeverChangedOrReleased) {
  // The shape is a local object of this test, so a region that deleted it would corrupt memory.
  NSLumShape::CShape shellShape(NSLumShape::TShapeRect{0, 0, 10, 10});
  {
    CRegion region(&shellShape);
    EXPECT_EQ(region.GetBounds(), kSquare10);
    // The union has to go into a copy: the region's bounds grow to 30 while the borrowed shape
    // keeps its single rectangle.
    region.UnionRect(kFarSquare);
    EXPECT_EQ(region.GetBounds(), TRect(0, 0, 30, 30));
  }
  ASSERT_EQ(shellShape.GetRects().size(), 1u);
  EXPECT_EQ(shellShape.GetBounds(), (NSLumShape::TShapeRect{0, 0, 10, 10}));
}

TEST(Region, EmptyShapesAreTheEmptyRegion) {
  NSLumShape::CShape nothing;
  EXPECT_EQ(CRegion(&nothing).GetState(), CRegion::kEmpty);
  CRegion region;
  // Asking an empty region for a shape does not move it to the shape state.
  region.MakeShape();
  EXPECT_EQ(region.GetState(), CRegion::kEmpty);
  // The holder deletes this shape at the end of the test, so SetShape must not take it over.
  std::unique_ptr<CRegionShape> empty(CRegionShape::CreateFromRect(TRect(4, 4, 4, 9)));
  // The region is made non-empty first, so the empty state below can only come from SetShape.
  region = CRegion(kSquare10);
  region.SetShape(empty.get());
  EXPECT_EQ(region.GetState(), CRegion::kEmpty);
  CRegion rect(kSquare2to5);
  // For a region with area, MakeShape changes the representation alone: the state becomes kShape
  // and the bounds stay.
  rect.MakeShape();
  EXPECT_EQ(rect.GetState(), CRegion::kShape);
  EXPECT_EQ(rect.GetBounds(), kSquare2to5);
}

TEST(Region, NativeShapesOfThePlainStates) {
  CRegion rect(kSquare2to5);
  const NSLumShape::CShape* shape = rect.GetNativeShape();
  ASSERT_EQ(shape->GetRects().size(), 1u);
  EXPECT_EQ(shape->GetBounds(), (NSLumShape::TShapeRect{2, 2, 5, 5}));
  // The temporary region lives until the end of the statement, which is as long as its shape is
  // needed here.
  EXPECT_TRUE(CRegion().GetNativeShape()->IsEmpty());
  // The full region needs a native shape with area, since an empty one would mean the opposite.
  EXPECT_FALSE(CRegion(kUnlimitedRect).GetNativeShape()->IsEmpty());
}

TEST(RegionShape, UnionsKeepPartsDisjointAndBoundsCached) {
  std::unique_ptr<CRegionShape> holder(CRegionShape::CreateFromRect(kSquare10));
  EXPECT_EQ(holder->GetBounds(), kSquare10);
  // The squares overlap in 5 x 5, so the covered area is 100 + 100 - 25 = 175. Parts that
  // overlapped would add up to 200. The bounds were already read once, so the next check also
  // shows that a change renews the cached value.
  holder->UnionRect(TRect(5, 5, 15, 15));
  EXPECT_EQ(holder->GetBounds(), TRect(0, 0, 15, 15));
  float area = 0;
  for (const auto& r : holder->GetShape()->GetRects()) area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_FLOAT_EQ(area, 100 + 100 - 25);
  holder->IntersectRect(TRect(100, 100, 110, 110));
  EXPECT_TRUE(holder->IsEmpty());
  EXPECT_TRUE(TRect(3, 0, 3, 5).HasNoArea());
}
