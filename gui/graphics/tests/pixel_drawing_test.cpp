// Direct pixels of a lockable bitmap (writes stay inside it) and the layout
// of nine-slice frames.
#include "gui/graphics/PixelDrawing.h"

#include <gtest/gtest.h>

#include <utility>

#include "gui/graphics/Offscreen.h"
#include "gui/graphics/tests/GraphicsTestSupport.h"

using namespace NSCorvane;
using NSGraphicsTest::ReadPixel;
using NSGraphicsTest::Word;

namespace {
// Alpha 200 rather than 255 makes two things visible: blending the ink over itself would not leave
// its own word, and a coverage of one half gives alpha 100.
constexpr TRGBAColor kInk{10, 20, 30, 200};
constexpr TRGBAColor kWhite{255, 255, 255, 255};
constexpr TRGBAColor kRed{220, 30, 30, 255};
constexpr TRGBAColor kGreen{30, 160, 60, 255};
constexpr TRGBAColor kBlue{40, 60, 220, 255};

// The pixel word carries alpha in its top byte, so the shift drops the colour bytes and leaves 0
// to 255.
std::uint32_t Alpha(CLockableBitmap& bitmap, std::uint32_t x, std::uint32_t y) {
  return ReadPixel(*bitmap.GetBitmap(), x, y) >> 24;
}
}  // namespace

TEST(LockableBitmap, WritesReplacePixelsAndStayInside) {
  CLockableBitmap bitmap(4, 3);
  EXPECT_EQ(ReadPixel(*bitmap.GetBitmap(), 0, 0), 0u);
  // Without a lock nothing is written.
  bitmap.SetPixel(1, 1, kInk);
  {
    CLockableBitmap::CLockScope scope(bitmap);
    bitmap.SetPixel(1, 1, kInk);
    // Writing the same translucent colour again tells replacing from blending: a blend would raise
    // the alpha above 200, a replacement leaves exactly kInk.
    bitmap.SetPixel(1, 1, kInk);
    // The first four points lie one step outside an edge of the 4 x 3 bitmap. For the last, a
    // product such as y * 4 no longer fits in 32 bits, so the range has to be tested before an
    // offset is computed. The leading std::pair fixes the element type for the braced points after
    // it.
    for (const auto& [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {1 << 30, 1 << 30}})
      bitmap.SetPixel(x, y, kRed);
  }
  // The lock stays until the bitmap is drawn.
  bitmap.SetPixel(2, 1, kInk);
  EXPECT_EQ(ReadPixel(*bitmap.GetBitmap(), 1, 1), Word(kInk));
  // This pixel was written after the scope had ended, so it holds the ink only because leaving the
  // scope does not end the lock.
  EXPECT_EQ(ReadPixel(*bitmap.GetBitmap(), 2, 1), Word(kInk));
  EXPECT_EQ(ReadPixel(*bitmap.GetBitmap(), 3, 2), 0u);
}

TEST(LockableBitmap, FillRectFillsOnlyTheInsidePart) {
  // The counts are pixels of a 4 x 3 bitmap: (-5, -5, 2, 2) keeps 2 x 2 = 4, (3, 1, 100, 100)
  // keeps column 3 in rows 1 and 2, and a zero width or a place wholly outside keeps none. The
  // fractional rectangle fixes how many pixels are filled, not which columns they are in.
  const struct {
    TRect rect;
    int filled;
  } cases[] = {
      {TRect(-5, -5, 2, 2), 4},   {TRect(3, 1, 100, 100), 2},   {TRect(1, 1, 1, 3), 0},
      {TRect(10, 10, 20, 20), 0}, {TRect(0.5f, 0, 2.9f, 1), 2},
  };
  for (const auto& c : cases) {
    // A fresh bitmap for each case keeps earlier fills out of the count.
    CLockableBitmap bitmap(4, 3);
    {
      CLockableBitmap::CLockScope scope(bitmap);
      bitmap.FillRect(c.rect, kInk);
    }
    int filled = 0;
    for (std::uint32_t y = 0; y < 3; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) filled += ReadPixel(*bitmap.GetBitmap(), x, y) == Word(kInk);
    EXPECT_EQ(filled, c.filled) << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                << c.rect.bottom;
  }
}

TEST(LockableBitmap, AntialiasedSpansGiveCoverageAsAlpha) {
  CLockableBitmap bitmap(4, 6);
  {
    CLockableBitmap::CLockScope scope(bitmap);
    bitmap.DrawAntialiasedVerticalSpan(0, kInk, 2.75f, 2.25f);  // both ends in pixel 2
    bitmap.DrawAntialiasedVerticalSpan(1, kInk, 1.25f, 3.5f);
    bitmap.DrawAntialiasedVerticalSpan(2, kInk, 4.5f, 9.0f);  // past the last row
    bitmap.DrawAntialiasedVerticalSpan(7, kInk, 0, 6);        // past the last column
  }
  // The start 2.75 is greater than the end 2.25, yet the span still covers half of pixel 2: 200 *
  // 0.5 = 100.
  EXPECT_EQ(Alpha(bitmap, 0, 2), 100u);
  EXPECT_EQ(Alpha(bitmap, 0, 1), 0u);
  // From 1.25 to 3.5 the span covers 0.75 of row 1, all of row 2 and half of row 3, hence 150, 200
  // and 100, and row 4 stays clear.
  EXPECT_EQ(Alpha(bitmap, 1, 1), 150u);
  EXPECT_EQ(Alpha(bitmap, 1, 2), 200u);
  EXPECT_EQ(Alpha(bitmap, 1, 3), 100u);
  EXPECT_EQ(Alpha(bitmap, 1, 4), 0u);
  // Starting at 4.5 gives half of row 4 and all of row 5; the rest, up to 9, is cut off at the
  // bitmap's end.
  EXPECT_EQ(Alpha(bitmap, 2, 4), 100u);
  EXPECT_EQ(Alpha(bitmap, 2, 5), 200u);
}

TEST(LockableBitmap, DrawsItselfWithItsAlpha) {
  CLockableBitmap pixels(2, 2);
  {
    CLockableBitmap::CLockScope scope(pixels);
    pixels.SetPixel(0, 0, kRed);
  }
  std::unique_ptr<CVRAMBitmap> target = CreateBitmap32WithAlpha(6, 6);
  {
    // The context and then the offscreen end with this block, before the target's pixels are read.
    COffscreen offscreen(target.get(), TPoint(0, 0));
    CDrawContext context(&offscreen);
    context.FillRect(TRect(0, 0, 6, 6), kWhite);
    pixels.Draw(context, TPoint(3, 3));
  }
  EXPECT_EQ(ReadPixel(*target, 3, 3), Word(kRed));
  // The unset source pixel (1, 1) lands here with alpha 0, so the white shows through; a plain
  // copy would have overwritten it.
  EXPECT_EQ(ReadPixel(*target, 4, 4), Word(kWhite));
}

namespace {
// Draws the set into a white 40 x 30 picture at the rectangle.
std::unique_ptr<CVRAMBitmap> PaintNineSlice(const TRect& rect, const TNineSliceImageSet& set) {
  std::unique_ptr<CVRAMBitmap> target = CreateBitmap32WithAlpha(40, 30);
  COffscreen offscreen(target.get(), TPoint(0, 0));
  CDrawContext context(&offscreen);
  context.FillRect(TRect(0, 0, 40, 30), kWhite);
  DrawNineSliceFrame(context, rect, set);
  // The result takes over the bitmap before the context and the offscreen are destroyed, so the
  // raw pointer given to the offscreen stays valid to their end.
  return target;
}
}  // namespace

TEST(NineSlice, CornersOnlyDrawNoEdges) {
  NSGraphicsTest::CTestBitmapFetcher fetcher;
  const TBitmapID corner = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(3, 3, kRed));
  const auto picture =
      PaintNineSlice(TRect(0, 0, 20, 20), MakeNineSliceImageSet({{kNineSliceTopLeft, corner},
                                                                 {kNineSliceTopRight, corner},
                                                                 {kNineSliceBottomRight, corner},
                                                                 {kNineSliceBottomLeft, corner}}));
  EXPECT_EQ(ReadPixel(*picture, 1, 1), Word(kRed));
  // The 3 x 3 corner ends at the rectangle's right and bottom sides, covering 17 to 19 both ways.
  EXPECT_EQ(ReadPixel(*picture, 18, 18), Word(kRed));
  EXPECT_EQ(ReadPixel(*picture, 10, 1), Word(kWhite));
  EXPECT_EQ(ReadPixel(*picture, 1, 10), Word(kWhite));
}

TEST(NineSlice, CurtainsAreAStripAlongTheTopWithTheCornerAtItsEnd) {
  NSGraphicsTest::CTestBitmapFetcher fetcher;
  const TBitmapID edge = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(2, 5, kGreen));
  const TBitmapID corner = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 5, kBlue));
  // With no top left corner the edge starts at x = 5 and runs to the 4 wide corner, which covers
  // 31 to 34. Both images are 5 high, so the strip fills rows 5 to 9 and row 10 is still white.
  const auto picture = PaintNineSlice(
      TRect(5, 5, 35, 25), MakeNineSliceImageSet({{kNineSliceTop, edge}, {kNineSliceTopRight, corner}}));
  EXPECT_EQ(ReadPixel(*picture, 5, 6), Word(kGreen));
  EXPECT_EQ(ReadPixel(*picture, 30, 9), Word(kGreen));
  EXPECT_EQ(ReadPixel(*picture, 32, 6), Word(kBlue));
  EXPECT_EQ(ReadPixel(*picture, 20, 10), Word(kWhite));
  EXPECT_EQ(ReadPixel(*picture, 4, 6), Word(kWhite));
}

// A centre whose size is no multiple of the image's is covered to its edges:
// the last row and column show the part of the image that fits.
TEST(NineSlice, TheCentreIsCoveredWhateverItsSize) {
  NSGraphicsTest::CTestBitmapFetcher fetcher;
  const TBitmapID centre = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 4, kBlue));
  // The centre has no neighbours and takes the whole 10 x 6 rectangle. Copies of the 4 x 4 image
  // start at columns 2, 6 and 10 and at rows 3 and 7, so the last column of copies is cut to 2
  // pixels and the last row to 2.
  const auto picture =
      PaintNineSlice(TRect(2, 3, 12, 9), MakeNineSliceImageSet({{kNineSliceCenter, centre}}));
  for (const auto& [x, y] : {std::pair{2, 3}, {11, 3}, {2, 8}, {11, 8}, {7, 6}})
    EXPECT_EQ(ReadPixel(*picture, x, y), Word(kBlue)) << x << "," << y;
  // These points lie just outside the right, bottom, left and top sides, where a copy that was not
  // cut, or was misplaced, would show.
  for (const auto& [x, y] : {std::pair{12, 8}, {11, 9}, {1, 3}, {2, 2}})
    EXPECT_EQ(ReadPixel(*picture, x, y), Word(kWhite)) << x << "," << y;
}

TEST(NineSlice, EdgesThatFitNeitherSideAndCramped) {
  NSGraphicsTest::CTestBitmapFetcher fetcher;
  // The top edge is 3 high while the side is 4 thick: it fits neither way.
  const TBitmapID corner = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(4, 4, kRed));
  const TBitmapID misfit = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(2, 3, kGreen));
  auto picture = PaintNineSlice(
      TRect(0, 0, 30, 20), MakeNineSliceImageSet({{kNineSliceTopLeft, corner}, {kNineSliceTop, misfit}}));
  EXPECT_EQ(ReadPixel(*picture, 2, 2), Word(kRed));
  EXPECT_EQ(ReadPixel(*picture, 10, 1), Word(kWhite));
  // No room between the corners for the edge; the corners still draw.
  const TBitmapID edge = fetcher.Add(NSGraphicsTest::MakeSolidBitmap(1, 4, kGreen));
  // Two corners 4 wide in a width of 6 overlap: the left one covers 0 to 3 and the right one 2 to
  // 5, which leaves the edge a width of -2.
  picture = PaintNineSlice(TRect(0, 0, 6, 20), MakeNineSliceImageSet({{kNineSliceTopLeft, corner},
                                                                      {kNineSliceTop, edge},
                                                                      {kNineSliceTopRight, corner}}));
  EXPECT_EQ(ReadPixel(*picture, 1, 1), Word(kRed));
  EXPECT_EQ(ReadPixel(*picture, 5, 1), Word(kRed));
  // A slice number out of range is refused while the set is built, before anything is drawn.
  EXPECT_THROW(MakeNineSliceImageSet({{9, edge}}), std::out_of_range);
  // Empty ids draw nothing and fetch nothing.
  const int fetches = fetcher.fFetches;
  picture = PaintNineSlice(TRect(0, 0, 30, 20), TNineSliceImageSet());
  EXPECT_EQ(fetcher.fFetches, fetches);
}
