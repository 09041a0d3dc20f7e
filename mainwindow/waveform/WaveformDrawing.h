// Drawing shared by the waveform detail view, the level ruler and the
// navigator: the mapping between frames and pixel columns, the waveform
// written column by column into a directly written bitmap (from the float
// samples when zoomed in, from the 256-frame peak table when zoomed out),
// zero lines, the channel divider, shaded ranges, the level ruler, the
// markers and the bars-and-beats ruler and grid.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/corvane/Geometry.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/PixelDrawing.h"

namespace NSSnipora {

// Leaves new elements uninitialised: the sample's float values are written
// once, whole, and a zeroing pass over them first would double the cost of
// building them.
template <class T>
struct TDefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TDefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U, class... TArgs>
  void construct(U* place, TArgs&&... args) {
    if constexpr (sizeof...(TArgs) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<TArgs>(args)...);
  }
};

using TPeakTable = std::vector<std::pair<float, float>>;
using TSampleValues = std::vector<float, TDefaultInitAllocator<float>>;

// Frames per peak-table entry.
inline constexpr std::int32_t kPeakBlockFrames = 256;

// Sample layout: interleaved left/right, or one value per frame.
inline constexpr std::int32_t kChannelsStereo = 883;
inline constexpr std::int32_t kChannelsMono = 884;
// Stereo display: one lane of the channels' mean extremes, or two lanes.
inline constexpr std::int32_t kStereoMixed = 13;
inline constexpr std::int32_t kStereoSplit = 14;
// Gap between split lanes.
inline constexpr std::int32_t kLaneGapWide = 55;
inline constexpr std::int32_t kLaneGapNarrow = 56;
inline constexpr std::int32_t kCentreLineOn = 222;
inline constexpr std::int32_t kCentreLineOff = 223;
// Passes of DrawBarsAndBeats.
inline constexpr char kRulerStrip = '>';
inline constexpr char kRulerGrid = '?';

// The markers of the waveform views.
enum TMarkerKind : std::int32_t {
  kMarkerPlayPosition = 0,
  kMarkerLoopLeft = 1,
  kMarkerLoopRight = 2,
  kMarkerSliceEnabled = 3,
  kMarkerSliceEnabledSelected = 4,
  kMarkerSliceLocked = 5,
  kMarkerSliceLockedSelected = 6,
  kMarkerSliceMuted = 7,
  kMarkerSliceMutedSelected = 8,
};

struct TMarkerImage {
  NSCorvane::TBitmapID fBitmap;
  NSCorvane::TPoint fHotSpot;
  // The bitmap's size; where the skin has no such picture, the size its
  // picture is drawn at, so that the marker can still be hit and seen.
  NSCorvane::TPixelSize fSize;
};

inline constexpr NSCorvane::TRGBAColor kWaveformColorActive{88, 112, 146, 255};
inline constexpr NSCorvane::TRGBAColor kWaveformColorInactive{100, 100, 100, 127};
inline constexpr NSCorvane::TRGBAColor kZeroLineColorActive{220, 220, 220, 255};
inline constexpr NSCorvane::TRGBAColor kZeroLineColorInactive{220, 220, 220, 127};
inline constexpr NSCorvane::TRGBAColor kShadedRangeColor{255, 255, 255, 180};

double GetSamplesPerPixel(std::uint64_t sampleCount, float width);
// A rectangle of no width maps every x to the first sample and every sample
// to the rectangle's left edge.
double PixelToSamplePosition(const NSCorvane::TRect& rect, double first, double last, double lowerClamp,
                             double upperClamp, double x);
std::uint32_t PixelToSample(const NSCorvane::TRect& rect, double first, double last, double lowerClamp,
                            double upperClamp, double x);
double SampleToPixelPosition(const NSCorvane::TRect& rect, double sample, double first, double last);
float SampleToPixel(const NSCorvane::TRect& rect, double sample, double first, double last);

void FillSampleRange(NSCorvane::CDrawContext& context, double from, double to, double first, double last,
                     const NSCorvane::TRect& rect, const NSCorvane::TRGBAColor& color);
void ShadeSampleRange(NSCorvane::CDrawContext& context, double first, double last, double from, double to,
                      const NSCorvane::TRect& rect);
NSCorvane::TRect DrawWaveformFrame(NSCorvane::CDrawContext& context, const NSCorvane::TRect& rect,
                                   bool active);

void DrawWaveformFromSamples(CLockableBitmap& bitmap, const NSCorvane::TRect& rect, double first, double last,
                             std::int32_t layout, std::int32_t stereoDisplay, double verticalZoom,
                             std::int32_t laneGap, std::int32_t centreLine,
                             const NSCorvane::TRGBAColor& waveColor, const NSCorvane::TRGBAColor& zeroColor,
                             const TSampleValues& samples);
void DrawWaveformFromPeaks(CLockableBitmap& bitmap, const NSCorvane::TRect& rect, std::int64_t firstEntry,
                           std::int32_t layout, std::int32_t stereoDisplay, std::int32_t laneGap,
                           double entriesPerPixel, double verticalZoom, std::int32_t centreLine,
                           const NSCorvane::TRGBAColor& waveColor, const NSCorvane::TRGBAColor& zeroColor,
                           const TPeakTable& peaks);
// The height of each lane of a split stereo waveform in a rectangle of the height.
float GetSplitLaneHeight(float height, std::int32_t laneGap);

void DrawChannelDivider(NSCorvane::CDrawContext& context, const NSCorvane::TRect& rect);
void DrawLevelRuler(NSCorvane::CDrawContext& context, const NSCorvane::TRect& rect, std::int32_t layout,
                    std::int32_t stereoDisplay, bool active, double verticalZoom);
// The dB levels of the three labels of a lane at the zoom, top to bottom of
// its upper half (0, -6, -12 at zoom 1).
std::vector<std::int32_t> GetLevelRulerLabels(double verticalZoom);

TMarkerImage GetMarkerImage(std::int32_t kind, bool big, NSCorvane::TPoint* outHotSpot = nullptr);
void DrawMarker(NSCorvane::CDrawContext& context, std::int32_t kind, const NSCorvane::TRect& rect, bool big,
                bool enabled, float x, float y);

struct TBarsAndBeatsTick {
  double fFrame = 0;
  std::int32_t fX = 0;
  // 0 bar, 1 beat, 2 sixteenth.
  std::int32_t fLevel = 0;
  TUTF16String fLabel;
};
// The ticks the ruler and the grid draw; none for a loop without beats or
// length, and none outside the visible part of the loop.
std::vector<TBarsAndBeatsTick> ComputeBarsAndBeats(const NSCorvane::TRect& rect, double firstVisible,
                                                   double loopStart, double loopEnd, std::int32_t beatsPerBar,
                                                   double samplesPerPixel, std::int32_t beatUnit,
                                                   std::int32_t bars, std::int32_t beats, double loopLength);
void DrawBarsAndBeats(NSCorvane::CDrawContext& context, const NSCorvane::TRect& rect, double firstVisible,
                      double loopStart, double loopEnd, std::int32_t beatsPerBar, double samplesPerPixel,
                      std::int32_t beatUnit, std::int32_t bars, std::int32_t beats, double loopLength,
                      bool active, char pass);

// The skin's picture of the id; none (and size 0 x 0) where the bundle has
// no such picture yet, so that views draw their stand-in look instead.
NSCorvane::TImageRef FetchSkinImage(const NSCorvane::TBitmapID& bitmapID);
NSCorvane::TPixelSize GetSkinImageSize(const NSCorvane::TBitmapID& bitmapID);

// The shell's cursor of the id for a view to answer; false, and none, for an
// id the shell does not have (it then shows its default arrow).
bool GetShellCursor(std::int32_t cursorID, NSLumShell::ICursor*& outCursor);

NSCorvane::TRGBAColor GetRulerLineColor();
NSCorvane::TRGBAColor GetRulerTextColor();
const NSCorvane::CViewFont& GetRulerFont();
float GetRulerFontHeight();

}  // namespace NSSnipora
