/*
 * Converts between sample frames and pixels and draws what a waveform view shows: the wave itself,
 * centre lines, level ruler, bar and beat ruler, shaded ranges and markers. The wave can be drawn
 * from the float values or from the peak table; both paths reduce a pixel column to a lowest and a
 * highest value, join it to the column before and end in DrawSpan. Tick positions are computed
 * apart from their drawing, so the grid and ruler passes agree. Skin pictures, the ruler font and
 * its height are kept in function statics shared by all callers.
 */
#include "mainwindow/waveform/WaveformDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Exceptions.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/Offscreen.h"
#include "gui/graphics/ThemeColors.h"

namespace NSSnipora {
namespace {

using NSCorvane::TRect;
using NSCorvane::TRGBAColor;

// The grid colours are black with falling opacity, so bars stand out over beats and beats over
// sixteenths on whatever background is below.
constexpr TRGBAColor kChannelDividerColor{0, 0, 0, 64};
constexpr TRGBAColor kBarGridColor{0, 0, 0, 180};
constexpr TRGBAColor kBeatGridColor{0, 0, 0, 92};
constexpr TRGBAColor kSixteenthGridColor{0, 0, 0, 32};
constexpr std::int32_t kThemeBrushRulerLine = 58;
// The previous range of the first column: values that never win the joins.
constexpr float kNoPreviousMinimum = -1000.0f;
// The two values are used crosswise: a column's lower end is the smaller of its minimum and the
// previous maximum, so 1000 cannot win there, and -1000 cannot win for the upper end.
constexpr float kNoPreviousMaximum = 1000.0f;

// Only stereo shown split halves the height; mono and the other stereo displays use all of it.
float LaneHeight(float height, std::int32_t layout, std::int32_t stereoDisplay, std::int32_t laneGap) {
  if (layout == kChannelsStereo && stereoDisplay == kStereoSplit) return GetSplitLaneHeight(height, laneGap);
  return height;
}

// Works on the bitmap's full size, not on a rectangle, so the bitmap must be as high as the
// waveform area. The lower line mirrors the upper one: with a height of 200 and lanes of 92, the
// lines are at 46 and 154, the middles of lanes 0 to 92 and 108 to 200.
void DrawZeroLines(CLockableBitmap& bitmap, float laneHeight, bool split, const TRGBAColor& color) {
  const float width = static_cast<float>(bitmap.GetWidth());
  const float upper = std::floor(laneHeight / 2.0f);
  bitmap.FillRect(TRect(0, upper, width, upper + 1), color);
  if (split) {
    const float lower = static_cast<float>(bitmap.GetHeight()) - upper;
    bitmap.FillRect(TRect(0, lower, width, lower + 1), color);
  }
}

// One span from lower to upper (values -1..1 after zoom and clamping) in a
// lane of height h at the offset; never thinner than half a pixel.
void DrawSpan(CLockableBitmap& bitmap, std::int32_t column, float yOffset, float h, float lower, float upper,
              const TRGBAColor& color) {
  // Level 1 maps to 0 at the top and -1 to h at the bottom; with h = 100, level 0.5 gives 100 -
  // 1.5 * 50 = 25.
  const auto y = [h](float v) { return h - (v + 1.0f) * h / 2.0f; };
  float bottom = y(lower), top = y(upper);
  // Silence would have no height and vanish. At level 0 and h = 100 both ends are 50, and they are
  // spread to 49.75 and 50.25.
  if (bottom - top < 0.5f) {
    const float d = 0.5f - (bottom - top);
    top -= d / 2.0f;
    bottom += d / 2.0f;
  }
  // The span is shifted back into the lane instead of cut, so it keeps its minimum thickness at
  // the edge: -0.25 to 0.25 becomes 0 to 0.5.
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
  if (bottom > h) {
    top -= bottom - h;
    bottom = h;
  }
  bitmap.DrawAntialiasedVerticalSpan(column, color, yOffset + top, yOffset + bottom);
}

// Stretches the column until it touches the range of the one before, so a steep wave shows no
// gaps. If the last column covered 0.1 to 0.2 and this one 0.5 to 0.6, it is drawn from 0.2 to
// 0.6. The join uses unzoomed values; zoom and clamping to -1..1 come afterwards.
void DrawWaveformColumn(CLockableBitmap& bitmap, std::int32_t column, float yOffset, float h, float minimum,
                        float maximum, float previousMinimum, float previousMaximum, double zoom,
                        const TRGBAColor& color) {
  const auto scaled = [zoom](float v) {
    return std::clamp(static_cast<float>(static_cast<double>(v) * zoom), -1.0f, 1.0f);
  };
  DrawSpan(bitmap, column, yOffset, h, scaled(std::min(minimum, previousMaximum)),
           scaled(std::max(maximum, previousMinimum)), color);
}

// Takes a beat index counted from 0 and shows both parts counted from 1: index 5 with 4 beats per
// bar gives 2.2. beatsPerBar must not be 0.
TUTF16String BarDotBeat(std::int64_t beatIndex, std::int32_t beatsPerBar) {
  return NSTextPackageUtils::FormatLocalizedInt64(beatIndex / beatsPerBar + 1, 1) + u"." +
         NSTextPackageUtils::FormatLocalizedInt64(beatIndex % beatsPerBar + 1, 1);
}

}  // namespace

// The width must not be 0. 44100 samples over 441 pixels give 100.
double GetSamplesPerPixel(std::uint64_t sampleCount, float width) {
  return static_cast<double>(sampleCount) / static_cast<double>(width);
}

// With a rectangle starting at 10, 200 wide, showing 1000 to 3000, x = 60 gives 1000 + 50 * 2000 /
// 200 = 1500. A rectangle without width gives first, still clamped. The upper clamp is applied
// last and wins if the two bounds cross.
double PixelToSamplePosition(const TRect& rect, double first, double last, double lowerClamp,
                             double upperClamp, double x) {
  const double width = rect.GetWidth();
  double position = width > 0 ? first + (x - rect.left) * (last - first) / width : first;
  position = std::max(position, lowerClamp);
  return std::min(position, upperClamp);
}

std::uint32_t PixelToSample(const TRect& rect, double first, double last, double lowerClamp,
                            double upperClamp, double x) {
  // Rounds to the nearest sample, then limits the result to the 32-bit range before the cast,
  // because converting a double outside that range to an unsigned integer is undefined.
  const double position =
      std::floor(PixelToSamplePosition(rect, first, last, lowerClamp, upperClamp, x) + 0.5);
  return position <= 0 ? 0u : static_cast<std::uint32_t>(std::min(position, 4294967295.0));
}

double SampleToPixelPosition(const TRect& rect, double sample, double first, double last) {
  // An empty range would divide by zero; every sample then lies at the left edge.
  if (last == first) return rect.left;
  return rect.left + (sample - first) * rect.GetWidth() / (last - first);
}

float SampleToPixel(const TRect& rect, double sample, double first, double last) {
  return static_cast<float>(std::floor(SampleToPixelPosition(rect, sample, first, last) + 0.5));
}

void FillSampleRange(NSCorvane::CDrawContext& context, double from, double to, double first, double last,
                     const TRect& rect, const TRGBAColor& color) {
  // Both edges are rounded up the same way, so two ranges that share a boundary meet at the same
  // pixel with neither a gap nor a doubly tinted column.
  TRect range(static_cast<float>(std::ceil(SampleToPixelPosition(rect, from, first, last))), rect.top,
              static_cast<float>(std::ceil(SampleToPixelPosition(rect, to, first, last))), rect.bottom);
  if (!range.Intersect(rect)) return;
  context.FillRect(range, color);
}

// Takes the visible range before the shaded one, the reverse of FillSampleRange. As all four are
// doubles, the compiler will not notice a mix-up.
void ShadeSampleRange(NSCorvane::CDrawContext& context, double first, double last, double from, double to,
                      const TRect& rect) {
  FillSampleRange(context, from, to, first, last, rect, kShadedRangeColor);
}

// Returns the area inside the frame, which is where the caller should draw the waveform.
TRect DrawWaveformFrame(NSCorvane::CDrawContext& context, const TRect& rect, bool active) {
  NSCorvane::DrawListBoxFrame(context, rect, active, false, true);
  TRect inner = rect;
  inner.Inset(NSCorvane::GetListBoxFrameOutset());
  return inner;
}

// The amount is taken from both lanes, so the gap is twice as large: a height of 200 gives lanes
// of 92 with a gap of 16, or lanes of 99 with a gap of 2.
float GetSplitLaneHeight(float height, std::int32_t laneGap) {
  return std::floor(height / 2.0f) - (laneGap == kLaneGapWide ? 8.0f : 1.0f);
}

// Walks the columns from left to right with h0 as the next unread frame, so a frame is read for
// one column only. Drawing starts at the bitmap's top left corner; rect supplies the size and the
// horizontal mapping. Stereo that is neither split nor mixed shows just the first channel.
void DrawWaveformFromSamples(CLockableBitmap& bitmap, const TRect& rect, double first, double last,
                             std::int32_t layout, std::int32_t stereoDisplay, double verticalZoom,
                             std::int32_t laneGap, std::int32_t centreLine, const TRGBAColor& waveColor,
                             const TRGBAColor& zeroColor, const TSampleValues& samples) {
  const bool stereo = layout == kChannelsStereo;
  const bool split = stereo && stereoDisplay == kStereoSplit;
  const bool mixed = stereo && stereoDisplay == kStereoMixed;
  const float h = LaneHeight(rect.GetHeight(), layout, stereoDisplay, laneGap);
  // Comes before the test for an empty sample, so the line is there even without a wave, and
  // before the columns, so the wave is painted over it.
  if (centreLine == kCentreLineOn) DrawZeroLines(bitmap, h, split, zeroColor);
  const std::int64_t frames = static_cast<std::int64_t>(stereo ? samples.size() / 2 : samples.size());
  if (frames <= 0 || rect.GetWidth() <= 0) return;
  const std::int32_t channels = stereo ? 2 : 1;
  const auto value = [&](std::int64_t frame, std::int32_t channel) {
    return samples[static_cast<std::size_t>(frame * channels + channel)];
  };
  const float lowerOffset = rect.GetHeight() - h;
  const auto columns = static_cast<std::uint32_t>(rect.GetWidth());
  std::int64_t h0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(first), 0, frames);
  float previousMinimum[2] = {kNoPreviousMinimum, kNoPreviousMinimum};
  float previousMaximum[2] = {kNoPreviousMaximum, kNoPreviousMaximum};
  // Before any frame was read, the column repeats the frame it starts at.
  const std::int64_t firstRead = std::min(h0, frames - 1);
  // For mono, channels - 1 is 0 and both slots hold the same value.
  float lastValue[2] = {value(firstRead, 0), value(firstRead, channels - 1)};
  for (std::uint32_t i = 0; i < columns; ++i) {
    // The right edge of column i decides how far it reads. Showing 0 to 1000 in 100 pixels, column
    // 0 ends at 10 and covers frames 0 to 9. Clamping to the frame count keeps the reads inside
    // the sample.
    const double position =
        PixelToSamplePosition(rect, first, last, 0, static_cast<double>(frames), rect.left + i + 1.0);
    std::int64_t end = static_cast<std::int64_t>(std::ceil(position));
    float minimum[2], maximum[2];
    // Fails when zoomed in so far that several columns share a frame. Showing 0 to 10 in 100
    // pixels, column 0 reads frame 0, columns 1 to 9 find nothing new, and column 10 reads frame
    // 1.
    if (h0 < end) {
      for (std::int32_t c = 0; c < channels; ++c) {
        // Starts with the limits crossed so that the first value sets both; this relies on values
        // within -1..1.
        float low = 1.0f, high = -1.0f;
        for (std::int64_t f = h0; f < end; ++f) {
          const float v = value(f, c);
          low = std::min(low, v);
          high = std::max(high, v);
        }
        minimum[c] = low;
        maximum[c] = high;
        lastValue[c] = value(end - 1, c);
      }
      // Averages the two channels' extremes, not their frames: -0.4..0.6 and -0.2..0.2 give
      // -0.3..0.4.
      if (mixed) {
        minimum[0] = minimum[1] = (minimum[0] + minimum[1]) / 2.0f;
        maximum[0] = maximum[1] = (maximum[0] + maximum[1]) / 2.0f;
      }
      // The first column has no left neighbour, so it is made its own and the join changes
      // nothing.
      if (i == 0) {
        for (std::int32_t c = 0; c < channels; ++c) {
          previousMinimum[c] = minimum[c];
          previousMaximum[c] = maximum[c];
        }
      }
    } else {
      // Without a new frame the column repeats the last value as a flat line, which gives the
      // steps seen at high zoom. lastValue stays separate per channel, so the mixed display
      // averages it here.
      for (std::int32_t c = 0; c < channels; ++c) minimum[c] = maximum[c] = lastValue[c];
      if (mixed) minimum[0] = maximum[0] = (lastValue[0] + lastValue[1]) / 2.0f;
      // Keeps the read position from moving back when the column's end lies before it.
      end = h0;
    }
    const auto column = static_cast<std::int32_t>(i);
    DrawWaveformColumn(bitmap, column, 0, h, minimum[0], maximum[0], previousMinimum[0], previousMaximum[0],
                       verticalZoom, waveColor);
    if (split)
      DrawWaveformColumn(bitmap, column, lowerOffset, h, minimum[1], maximum[1], previousMinimum[1],
                         previousMaximum[1], verticalZoom, waveColor);
    for (std::int32_t c = 0; c < channels; ++c) {
      // Remembers the column's own range, not the stretched one that was drawn, so a join does not
      // spread to later columns.
      previousMinimum[c] = minimum[c];
      previousMaximum[c] = maximum[c];
    }
    h0 = end;
  }
}

// The counterpart of DrawWaveformFromSamples for ranges too long to read frame by frame: a column
// merges the pairs of the table entries it covers. firstEntry is the entry at the left edge.
void DrawWaveformFromPeaks(CLockableBitmap& bitmap, const TRect& rect, std::int64_t firstEntry,
                           std::int32_t layout, std::int32_t stereoDisplay, std::int32_t laneGap,
                           double entriesPerPixel, double verticalZoom, std::int32_t centreLine,
                           const TRGBAColor& waveColor, const TRGBAColor& zeroColor,
                           const TPeakTable& peaks) {
  const bool stereo = layout == kChannelsStereo;
  const bool split = stereo && stereoDisplay == kStereoSplit;
  const bool mixed = stereo && stereoDisplay == kStereoMixed;
  const float h = LaneHeight(rect.GetHeight(), layout, stereoDisplay, laneGap);
  if (centreLine == kCentreLineOn) DrawZeroLines(bitmap, h, split, zeroColor);
  const std::int32_t channels = stereo ? 2 : 1;
  const auto entries = static_cast<std::int64_t>(peaks.size()) / channels;
  // Written as a negated comparison so that a NaN is turned away too.
  if (entries <= 0 || rect.GetWidth() <= 0 || !(entriesPerPixel > 0)) return;
  const float lowerOffset = rect.GetHeight() - h;
  const auto columns = static_cast<std::uint32_t>(rect.GetWidth());
  float previousLower[2] = {kNoPreviousMinimum, kNoPreviousMinimum};
  float previousUpper[2] = {kNoPreviousMaximum, kNoPreviousMaximum};
  const auto scaled = [verticalZoom](float v) {
    return std::clamp(static_cast<float>(static_cast<double>(v) * verticalZoom), -1.0f, 1.0f);
  };
  for (std::uint32_t i = 0; i < columns; ++i) {
    // Computed from the column number instead of added up, so rounding errors do not build up.
    // With 2.5 entries per pixel, column 0 covers entries 0 and 1, column 1 covers 2 to 4 and
    // column 2 covers 5 and 6.
    const std::int64_t j = static_cast<std::int64_t>(std::floor(i * entriesPerPixel)) + firstEntry;
    // The last entry holds the sample's final frames: it is drawn too.
    if (j >= entries || j < 0) break;
    const std::int64_t e =
        std::min(entries, static_cast<std::int64_t>(std::floor((i + 1) * entriesPerPixel)) + firstEntry);
    float minimum[2] = {1.0f, 1.0f}, maximum[2] = {-1.0f, -1.0f};
    // Below one entry per pixel, e can equal j; the max still reads entry j, so the column is not
    // left empty.
    for (std::int64_t k = j; k <= std::max(j, e - 1); ++k) {
      for (std::int32_t c = 0; c < channels; ++c) {
        const auto& pair = peaks[static_cast<std::size_t>(k * channels + c)];
        minimum[c] = std::min(minimum[c], pair.first);
        maximum[c] = std::max(maximum[c], pair.second);
      }
    }
    if (mixed) {
      minimum[0] = (minimum[0] + minimum[1]) / 2.0f;
      maximum[0] = (maximum[0] + maximum[1]) / 2.0f;
    }
    const auto column = static_cast<std::int32_t>(i);
    for (std::int32_t c = 0; c < (split ? 2 : 1); ++c) {
      const float lower = std::min(scaled(minimum[c]), previousUpper[c]);
      const float upper = std::max(scaled(maximum[c]), previousLower[c]);
      DrawSpan(bitmap, column, c == 0 ? 0.0f : lowerOffset, h, lower, upper, waveColor);
      // Here the zoomed, clamped and already joined range is kept, unlike in
      // DrawWaveformFromSamples, so the comparison for the next column must stay in those same
      // units.
      previousLower[c] = lower;
      previousUpper[c] = upper;
    }
  }
}

// With a height of 200 the line fills row 99, inside the gap between the split lanes.
void DrawChannelDivider(NSCorvane::CDrawContext& context, const TRect& rect) {
  const float y = rect.top + std::floor(rect.GetHeight() / 2.0f) - 1.0f;
  context.FillRect(TRect(rect.left, y, rect.right, y + 1.0f), kChannelDividerColor);
}

// A level drops by 6 for each halving. With a zoom of 4, r runs 4, 2, 1, so the first label is
// -12, followed by -18 and -24; a zoom of 1 gives 0, -6 and -12. The bound of -400 ends the loop
// when the zoom is huge. DrawLevelRulerLane picks its labels by the same rule, so change both
// together.
std::vector<std::int32_t> GetLevelRulerLabels(double verticalZoom) {
  // Offsets in half lane heights: a label stands where its level reaches
  // the lane's edge or inside it.
  std::vector<std::int32_t> levels;
  double r = verticalZoom;
  for (std::int32_t level = 0; levels.size() < 3 && level > -400; level -= 6, r /= 2.0) {
    if (1.0 >= r) levels.push_back(level);
  }
  return levels;
}

namespace {

void DrawLevelLabel(NSCorvane::CDrawContext& context, const TRect& lane, float y, std::int32_t level) {
  const auto right = static_cast<std::int32_t>(lane.right);
  const auto yi = static_cast<std::int32_t>(y);
  context.DrawLine(GetRulerLineColor(), 1.0f, right - 3, yi, right - 1, yi);
  const float lineHeight = GetRulerFontHeight();
  const float top = std::floor(y - lineHeight / 2.0f);
  // The text is right-aligned against the tick, so the left edge of -100 merely leaves room for
  // it.
  context.DrawTextInRect(TRect(-100.0f, top, lane.right - 4.0f, top + lineHeight),
                         NSTextPackageUtils::FormatLocalizedDouble(level, 0, 1), NSCorvane::kTextAlignRight,
                         0, GetRulerFont(), GetRulerTextColor());
}

// The centre gets a longer tick without a label. For a lane from 0 to 100 with zoom 2, level 0
// would lie 100 from the centre and is skipped, -6 is labelled at 0 and 100, -12 at 25 and 75, and
// -18 at 37 and 62.
void DrawLevelRulerLane(NSCorvane::CDrawContext& context, const TRect& lane, double zoom) {
  const float a = lane.GetHeight() / 2.0f;
  const float centre = std::floor(lane.top + a);
  const auto right = static_cast<std::int32_t>(lane.right);
  context.DrawLine(GetRulerLineColor(), 1.0f, right - 5, static_cast<std::int32_t>(centre), right - 1,
                   static_cast<std::int32_t>(centre));
  double r = a * zoom;
  std::int32_t drawn = 0;
  for (std::int32_t level = 0; drawn < 3 && level > -400; level -= 6, r /= 2.0) {
    if (a >= r) {
      DrawLevelLabel(context, lane, static_cast<float>(std::floor(centre - r)), level);
      DrawLevelLabel(context, lane, static_cast<float>(std::floor(centre + r)), level);
      ++drawn;
    }
  }
}

}  // namespace

void DrawLevelRuler(NSCorvane::CDrawContext& context, const TRect& rect, std::int32_t layout,
                    std::int32_t stereoDisplay, bool, double verticalZoom) {
  if (layout == kChannelsStereo && stereoDisplay == kStereoSplit) {
    TRect lane1 = rect;
    // The 8 here and the 16 below match the wide lane gap of GetSplitLaneHeight; all have to
    // change together or the labels no longer line up with the lanes.
    lane1.SetHeight(std::floor(rect.GetHeight() / 2.0f) - 8.0f);
    TRect lane2 = lane1;
    lane2.StepDown();
    lane2.MoveDown(16.0f);
    DrawLevelRulerLane(context, lane1, verticalZoom);
    DrawLevelRulerLane(context, lane2, verticalZoom);
  } else {
    DrawLevelRulerLane(context, rect, verticalZoom);
  }
}

TMarkerImage GetMarkerImage(std::int32_t kind, bool big, NSCorvane::TPoint* outHotSpot) {
  struct TEntry {
    const char* big;
    const char* small;
    NSCorvane::TPixelSize bigSize, smallSize;
  };
  // The sizes the skin's pictures are drawn at.
  static const TEntry kEntries[] = {
      {"WaveformPlayPositionMarkerBig", "WaveformPlayPositionMarkerSmall", {15, 12}, {5, 5}},
      {"WaveformLoopLeftMarkerBig", "WaveformLoopLeftMarkerSmall", {15, 14}, {6, 6}},
      {"WaveformLoopRightMarkerBig", "WaveformLoopRightMarkerSmall", {15, 14}, {6, 6}},
      {"SliceEnabled", "SliceEnabled", {13, 12}, {13, 12}},
      {"SliceEnabledSelected", "SliceEnabledSelected", {13, 12}, {13, 12}},
      {"SliceLocked", "SliceLocked", {13, 12}, {13, 12}},
      {"SliceLockedSelected", "SliceLockedSelected", {13, 12}, {13, 12}},
      {"SliceMuted", "SliceMuted", {13, 12}, {13, 12}},
      {"SliceMutedSelected", "SliceMutedSelected", {13, 12}, {13, 12}},
  };
  // The kind is used directly as the index into kEntries, so the table's order must follow the
  // marker kinds. A kind outside the table is moved to the nearest end instead of reading past it.
  const std::int32_t index = std::clamp(kind, 0, 8);
  const TEntry& entry = kEntries[index];
  const TMarkerHotSpots& spots = GetMarkerHotSpots();
  NSCorvane::TSize hot;
  switch (index) {
    case kMarkerPlayPosition: hot = big ? spots.fPlayPositionBig : spots.fPlayPositionSmall; break;
    case kMarkerLoopLeft: hot = big ? spots.fLoopLeftBig : spots.fLoopLeftSmall; break;
    case kMarkerLoopRight: hot = big ? spots.fLoopRightBig : spots.fLoopRightSmall; break;
    default: hot = spots.fSlice[0]; break;
  }
  TMarkerImage image;
  image.fBitmap = GetSkinBitmapID(big ? entry.big : entry.small);
  image.fHotSpot = NSCorvane::TPoint(hot.width, hot.height);
  image.fSize = GetSkinImageSize(image.fBitmap);
  // A missing picture falls back to the table's size, so hit areas and the replacement tag still
  // have an extent.
  if (image.fSize.width <= 0 || image.fSize.height <= 0) image.fSize = big ? entry.bigSize : entry.smallSize;
  if (outHotSpot) *outHotSpot = image.fHotSpot;
  return image;
}

namespace {

TRGBAColor MarkerLineColor(std::int32_t kind) {
  switch (kind) {
    case kMarkerPlayPosition: return {18, 121, 255, 255};
    case kMarkerLoopLeft:
    case kMarkerLoopRight: return {35, 175, 0, 255};
    case kMarkerSliceEnabled:
    case kMarkerSliceEnabledSelected: return {59, 122, 255, 255};
    case kMarkerSliceLocked:
    case kMarkerSliceLockedSelected: return {51, 108, 230, 255};
    // Muted slices get a fully transparent colour: DrawMarker then shows no line for them, and
    // DrawMarkerTag has to choose its own grey.
    default: return {0, 0, 0, 0};
  }
}

// Where the skin has no picture for a marker, a plain tag of the picture's
// size in the marker's colour keeps it visible.
void DrawMarkerTag(NSCorvane::CDrawContext& context, std::int32_t kind, const TRect& box, bool enabled) {
  TRGBAColor fill = MarkerLineColor(kind);
  const bool muted = kind == kMarkerSliceMuted || kind == kMarkerSliceMutedSelected;
  if (muted) fill = {140, 140, 140, 255};
  // Halves 255 to 127, the same strength DrawMarker gives a faded picture.
  if (!enabled) fill.alpha = static_cast<std::uint8_t>(fill.alpha / 2);
  context.FillRect(box, fill);
  const bool selected = kind == kMarkerSliceEnabledSelected || kind == kMarkerSliceLockedSelected ||
                        kind == kMarkerSliceMutedSelected;
  if (selected) context.FrameRect(box, TRGBAColor{255, 210, 60, 255}, 2.0f);
  if (kind == kMarkerSliceLocked || kind == kMarkerSliceLockedSelected) {
    TRect bolt = box;
    bolt.Inset(4.0f);
    context.FillRect(bolt, TRGBAColor{255, 255, 255, 230});
  }
}

}  // namespace

// x is where the vertical line goes, and the picture is shifted so its hot spot lies on it. Loop
// markers hang from the top of rect and ignore y; the others stand with their lower edge on y.
void DrawMarker(NSCorvane::CDrawContext& context, std::int32_t kind, const TRect& rect, bool big,
                bool enabled, float x, float y) {
  const TMarkerImage image = GetMarkerImage(kind, big);
  const float imageX = x - image.fHotSpot.x;
  const bool hangs = kind == kMarkerLoopLeft || kind == kMarkerLoopRight;
  const float imageY = hangs ? rect.top : y - static_cast<float>(image.fSize.height);
  const float lineTop = imageY + image.fHotSpot.y;
  TRGBAColor line = MarkerLineColor(kind);
  // A faint white band, three pixels wide, keeps the line readable on a dark wave. Its alpha is a
  // quarter of the line's, 255 giving 63, and is taken before a disabled marker's line is dimmed.
  context.FillRect(TRect(x - 1.0f, lineTop, x + 2.0f, rect.bottom),
                   TRGBAColor{255, 255, 255, static_cast<std::uint8_t>(line.alpha >> 2)});
  if (!enabled) line.alpha = static_cast<std::uint8_t>(line.alpha >> 1);
  context.DrawLine(line, 1.0f, static_cast<std::int32_t>(x), static_cast<std::int32_t>(lineTop),
                   static_cast<std::int32_t>(x), static_cast<std::int32_t>(rect.bottom - 1.0f));
  // The picture is drawn after the line, so it covers the line's upper end.
  NSCorvane::TImageRef bitmap = FetchSkinImage(image.fBitmap);
  if (!bitmap) {
    DrawMarkerTag(context, kind,
                  TRect(imageX, imageY, imageX + static_cast<float>(image.fSize.width),
                        imageY + static_cast<float>(image.fSize.height)),
                  enabled);
    return;
  }
  if (enabled) {
    context.DrawImage(*bitmap, imageX, imageY);
    return;
  }
  if (auto* pixels = dynamic_cast<NSCorvane::CVRAMBitmap*>(bitmap.get())) {
    const std::shared_ptr<NSCorvane::CVRAMBitmap> faded = NSCorvane::CreateBitmapWithAlpha(*pixels, 127);
    if (faded) context.DrawImage(*faded, imageX, imageY);
  }
}

// Picks the finest of sixteenths, beats and bars whose ticks are at least 40 pixels apart, with
// bars as the last resort at any distance. Two 4/4 bars over 176400 samples have sixteenths of
// 5512.5 samples: 55 pixels at 100 samples per pixel, so they are used. At 200 they shrink to 27
// pixels and beats take over.
std::vector<TBarsAndBeatsTick> ComputeBarsAndBeats(const TRect& rect, double firstVisible, double loopStart,
                                                   double loopEnd, std::int32_t beatsPerBar,
                                                   double samplesPerPixel, std::int32_t beatUnit,
                                                   std::int32_t bars, std::int32_t beats, double loopLength) {
  std::vector<TBarsAndBeatsTick> ticks;
  const std::int64_t totalBeats = std::int64_t{bars} * beatsPerBar + beats;
  if (totalBeats <= 0 || beatsPerBar <= 0 || beatUnit <= 0 || !(loopLength > 0) || !(samplesPerPixel > 0))
    return ticks;
  // Whole-number division can give 0 for a very short loop with a fine beat unit; the spacing then
  // becomes 0, which fails the 40-pixel test and leads to beats.
  const std::int64_t sixteenths = totalBeats * 16 / beatUnit;
  // 2 sixteenths, 1 beats, 0 bars.
  std::int32_t kind = 2;
  double spacing = sixteenths > 0 ? loopLength / static_cast<double>(sixteenths) : 0.0;
  if (spacing / samplesPerPixel < 40.0) {
    kind = 1;
    spacing = loopLength / static_cast<double>(totalBeats);
    if (spacing / samplesPerPixel < 40.0) {
      kind = 0;
      spacing = beatsPerBar * loopLength / static_cast<double>(totalBeats);
    }
  }
  if (!(spacing > 0)) return ticks;
  const double visibleStart = std::max(loopStart, firstVisible);
  const double visibleEnd = std::min(loopEnd, firstVisible + rect.GetWidth() * samplesPerPixel);
  if (visibleStart > visibleEnd) return ticks;
  // Ticks closer than a pixel would only overdraw each other.
  const double limit = 4.0 * std::max(0.0, static_cast<double>(rect.GetWidth())) + 16.0;
  // Starts at the first tick at or after the visible start: from 10000 with spacing 5512.5,
  // ceil(1.81) = 2 gives 11025. Multiplying by k avoids the drift of repeated addition.
  for (double k = std::ceil((visibleStart - loopStart) / spacing);; k += 1.0) {
    const double tick = loopStart + k * spacing;
    // The end is exclusive, so no tick is placed on the loop end itself.
    if (!(tick < visibleEnd) || static_cast<double>(ticks.size()) >= limit) break;
    TBarsAndBeatsTick entry;
    entry.fFrame = tick;
    entry.fX = static_cast<std::int32_t>(std::floor((tick - firstVisible) / samplesPerPixel) + rect.left);
    const auto n = static_cast<std::int64_t>(std::llround((tick - loopStart) / spacing));
    if (kind == 0) {
      entry.fLevel = 0;
      entry.fLabel = NSTextPackageUtils::FormatLocalizedInt64(n + 1, 1);
    } else {
      std::int64_t beatIndex = n;
      bool onBeat = true;
      if (kind == 2) {
        // A sixteenth falls on a beat when n * beatUnit is a multiple of 16. With unit 4, n = 4
        // gives 16, which is beat index 1, while n = 5 gives 20 and gets a level 2 tick without a
        // label.
        const std::int64_t e = std::int64_t{beatUnit} * n;
        onBeat = e % 16 == 0;
        beatIndex = e / 16;
      }
      if (onBeat) {
        entry.fLevel = beatIndex % beatsPerBar == 0 ? 0 : 1;
        entry.fLabel = BarDotBeat(beatIndex, beatsPerBar);
      } else {
        entry.fLevel = 2;
      }
    }
    ticks.push_back(std::move(entry));
  }
  return ticks;
}

// Runs once per pass: kRulerGrid draws full-height lines for the waveform area, any other value
// draws the ruler's labels and ticks. Both passes need the same arguments for their lines to meet.
void DrawBarsAndBeats(NSCorvane::CDrawContext& context, const TRect& rect, double firstVisible,
                      double loopStart, double loopEnd, std::int32_t beatsPerBar, double samplesPerPixel,
                      std::int32_t beatUnit, std::int32_t bars, std::int32_t beats, double loopLength, bool,
                      char pass) {
  const std::vector<TBarsAndBeatsTick> ticks =
      ComputeBarsAndBeats(rect, firstVisible, loopStart, loopEnd, beatsPerBar, samplesPerPixel, beatUnit,
                          bars, beats, loopLength);
  if (ticks.empty()) return;
  if (pass == kRulerGrid) {
    for (const TBarsAndBeatsTick& tick : ticks) {
      const TRGBAColor& color = tick.fLevel == 0   ? kBarGridColor
                                : tick.fLevel == 1 ? kBeatGridColor
                                                   : kSixteenthGridColor;
      const auto x = static_cast<float>(tick.fX);
      context.FillRect(TRect(x, rect.top, x + 1.0f, rect.bottom), color);
    }
    return;
  }
  const TRGBAColor line = GetRulerLineColor(), text = GetRulerTextColor();
  const float fontHeight = GetRulerFontHeight();
  const auto top = static_cast<std::int32_t>(rect.top);
  const auto bottom = static_cast<std::int32_t>(rect.bottom) - 1;
  // Beat ticks start at the top like bar ticks but stop about two thirds higher: with a height of
  // 24 they end 16 pixels above the bar ticks.
  const auto beatBottom = bottom - static_cast<std::int32_t>(std::floor(rect.GetHeight() * 0.67f));
  for (const TBarsAndBeatsTick& tick : ticks) {
    const auto x = static_cast<float>(tick.fX);
    // The label's box ends 40 pixels after its tick, matching the minimum distance
    // ComputeBarsAndBeats asks of beats and sixteenths.
    if (!tick.fLabel.empty())
      context.DrawTextInRect(TRect(x + 4.0f, rect.top + 1.0f, x + 40.0f, rect.top + 1.0f + fontHeight),
                             tick.fLabel, NSCorvane::kTextAlignLeft, 0, GetRulerFont(), text);
    if (tick.fLevel == 0) context.DrawLine(line, 1.0f, tick.fX, top, tick.fX, bottom);
    if (tick.fLevel == 1) context.DrawLine(line, 1.0f, tick.fX, top, tick.fX, beatBottom);
  }
}

// Returns null when the picture does not exist, so callers must test the result. Other exceptions
// pass through. An entry in the missing set stays until the program ends, so a picture that turns
// up later is not picked up.
NSCorvane::TImageRef FetchSkinImage(const NSCorvane::TBitmapID& bitmapID) {
  // A missing picture is looked for once, not on every paint.
  static std::unordered_set<std::int32_t> missing;
  if (missing.count(bitmapID.GetIndex()) != 0) return nullptr;
  try {
    return NSCorvane::FetchBitmap(bitmapID);
  } catch (const NSVorlith::XNotFound&) {
    missing.insert(bitmapID.GetIndex());
    return nullptr;
  }
}

NSCorvane::TPixelSize GetSkinImageSize(const NSCorvane::TBitmapID& bitmapID) {
  const NSCorvane::TImageRef image = FetchSkinImage(bitmapID);
  // The default size for a missing picture is what makes GetMarkerImage use its table.
  return image ? image->GetSize() : NSCorvane::TPixelSize{};
}

// outCursor is null whenever the result is false, even if the caller passed in an old pointer.
bool GetShellCursor(std::int32_t cursorID, NSLumShell::ICursor*& outCursor) {
  NSLumShell::ICursor* cursor = nullptr;
  outCursor = nullptr;
  if (NSLumShellUtils::GetLumShell().GetCursor(cursorID, &cursor) != NSLumShell::kOK || cursor == nullptr)
    return false;
  outCursor = cursor;
  return true;
}

TRGBAColor GetRulerLineColor() { return NSCorvane::GetThemeBrushColor(kThemeBrushRulerLine); }

TRGBAColor GetRulerTextColor() { return NSCorvane::GetControlTextColor(true, false); }

// Built on first use and kept until the program ends, so the reference may be stored.
const NSCorvane::CViewFont& GetRulerFont() {
  static const NSCorvane::CViewFont font(NSCorvane::kViewFontKind);
  return font;
}

float GetRulerFontHeight() {
  static float height = 0;
  // Measures once and keeps the result; a height of 0 or less is not accepted and is measured
  // again on the next call.
  if (height <= 0) {
    NSCorvane::CViewFontAndTextMeasurer measurer;
    height = static_cast<float>(measurer.GetFontMetrics(GetRulerFont()).height);
  }
  return height;
}

}  // namespace NSSnipora
