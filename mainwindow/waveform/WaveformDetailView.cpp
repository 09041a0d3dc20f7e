/*
 * Shows a range of a sample with ruler, slices, loop and position marker, and turns mouse, wheel
 * and modifier keys into requests to the handler. Zooming and scrolling along the time axis ask
 * for a new range; the view itself changes when SetDisplayedRange is called back. Vertical zoom is
 * stored here first and then reported. A drag runs from MouseDown through MouseMoved to
 * TrackingEnded, with fDragMode telling each of them what is being dragged. Drawing, hit tests and
 * dragging share one mapping between frames and pixels, built on GetWaveformRect and the visible
 * range.
 */
#include "mainwindow/waveform/WaveformDetailView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/glue/WindowGlue.h"
#include "gui/graphics/Offscreen.h"
#include "gui/graphics/PixelDrawing.h"
#include "platform/lumraster/LumTheme.h"

using NSCorvane::TPoint;
using NSCorvane::TRect;
using NSCorvane::TRGBAColor;

namespace {

// The finest step of the zoom grid: one frame spread over 16 pixels.
constexpr double kSmallestFramesPerPixel = 1.0 / 16.0;
// Slightly above 1/16 (0.0625 + 0.003125), so a range that rounding left just above the finest
// step already counts as fully zoomed in.
constexpr double kZoomInLimit = 0.065625;
constexpr double kMaximumVerticalZoom = 16.0;
// Frames searched in each direction, a little over half a second at 44100 Hz.
constexpr std::int32_t kZeroCrossingReach = 25000;
// Values below 1/32 of full scale, about -30 dB, count as silent enough to cut at.
constexpr float kZeroLevel = 1.0f / 32.0f;

constexpr TRGBAColor kBodyShadowOuter{0, 0, 0, 64};
constexpr TRGBAColor kBodyShadowInner{0, 0, 0, 32};
constexpr TRGBAColor kBandFrame{255, 255, 255, 128};
constexpr TRGBAColor kBandFill{0, 0, 0, 48};
constexpr TRGBAColor kHoverLine{0, 0, 0, 64};
constexpr TRGBAColor kHoverConnector{0, 0, 0, 32};

// Shell cursors of the editor.
constexpr std::int32_t kCursorRubberBand = 1401;
constexpr std::int32_t kCursorZoomIn = 1500;
constexpr std::int32_t kCursorZoomOut = 1501;
constexpr std::int32_t kCursorNoZoom = 1503;
constexpr std::int32_t kCursorPen = 1700;
constexpr std::int32_t kCursorWaveformClick = 1701;
constexpr std::int32_t kCursorMute = 1709;
constexpr std::int32_t kCursorLock = 1710;

TPoint PointOf(const NSLumShell::TMouseEvent& event) {
  return TPoint(static_cast<float>(event.x), static_cast<float>(event.y));
}

// Clamped before the cast, because converting a double outside the 32-bit range to an integer is
// undefined in C++.
std::int32_t ToFrame(double value) {
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A band of the rubber band and zoom rectangle: a light frame, a dark fill.
void DrawBand(NSCorvane::CDrawContext& context, TRect band) {
  context.FrameRect(band, kBandFrame, 1.0f);
  band.Inset(1.0f);
  // A band two pixels wide or high has nothing left after the inset and shows its frame alone.
  if (!band.HasNoArea()) context.FillRect(band, kBandFill);
}

TUTF16String WithPlaceholder(const char16_t* form, const TUTF16String& value) {
  return NSTextPackageUtils::ReplacePlaceholders(form, {value});
}

}  // namespace

// Peak table and sample values are kept as pointers, so they must outlive the view. Either may be
// null: Draw then leaves the waveform out, and without sample values nothing snaps to zero
// crossings. The handler is called without a null check and must be given.
CWaveformDetailView::CWaveformDetailView(NSLumShellGlue::CABCView& parent, const TRect& frame,
                                         const char* name, const TWaveformSampleInfo& sampleInfo,
                                         const NSSnipora::TPeakTable* peakTable,
                                         const NSSnipora::TSampleValues* sampleValues,
                                         const std::vector<CSlice>& slices,
                                         IWaveformDetailViewHandler* handler)
    : CABCView(parent, frame, name),
      fSampleInfo(sampleInfo),
      fPeakTable(peakTable),
      fSampleValues(sampleValues),
      fSlices(slices),
      fHandler(handler),
      fVisibleStart(sampleInfo.fRangeFirst),
      fVisibleEnd(sampleInfo.fRangeLast),
      fPositionMarker(sampleInfo.fRangeFirst) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
  SetViewFlags(GetViewFlags() | 4);
  // Modifier keys change cursor and snapping while the mouse rests, so the view listens for them
  // itself; the destructor takes the registration back.
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().AddModifierKeyListener(this));
}

CWaveformDetailView::~CWaveformDetailView() {
  // The shell may already be closed when the view goes away, so it is asked for only while open.
  if (NSLumShellUtils::IsLumShellOpen()) NSLumShellUtils::GetLumShell().RemoveModifierKeyListener(this);
}

// ---- Setters

void CWaveformDetailView::SetDisplayedRange(std::int32_t startFrame, std::int32_t endFrame) {
  if (startFrame == fVisibleStart && endFrame == fVisibleEnd) return;
  fVisibleStart = startFrame;
  fVisibleEnd = endFrame;
  Invalidate();
  // The resting pointer now lies over another frame, so the hover line has to be worked out again
  // without a mouse event.
  if (fHoverFrame >= 0) HoverAtPointer();
}

void CWaveformDetailView::SetSampleInfo(const TWaveformSampleInfo& info) {
  fSampleInfo = info;
  Invalidate();
}

void CWaveformDetailView::SetSlices(const std::vector<CSlice>& slices) {
  fSlices = slices;
  Invalidate();
}

void CWaveformDetailView::SetPositionMarkerFrame(std::int32_t frame) {
  // The follow-playback tick sets the marker on every idle call; the whole
  // view is drawn again only when it moved.
  if (frame == fPositionMarker) return;
  fPositionMarker = frame;
  Invalidate();
}

void CWaveformDetailView::SetRulerMode(std::int32_t mode) {
  if (mode == fRulerMode) return;
  fRulerMode = mode;
  Invalidate();
}

void CWaveformDetailView::SetSilenceSelected(bool on) {
  if (on == fSilenceSelected) return;
  fSilenceSelected = on;
  Invalidate();
}

void CWaveformDetailView::SetShowStereoAsSum(bool on) {
  if (on == fShowStereoAsSum) return;
  fShowStereoAsSum = on;
  Invalidate();
}

void CWaveformDetailView::SetEditTool(std::int32_t tool) {
  if (tool == fEditTool) return;
  fEditTool = tool;
  // The hover line belongs to the pen; without this it would stay on screen after a change of
  // tool.
  if (fEditTool != kToolPen && fHoverFrame >= 0) fHoverFrame = -1;
  Invalidate();
  // The cursor depends on the tool, and the pointer need not move after a change.
  NSLumShellUtils::UpdateCursor();
}

// Numerator, denominator and beats are kept in 8 bits, so they must fit 0 to 255; bars keep their
// full width.
void CWaveformDetailView::SetTimeSignatureAndLength(std::int32_t numerator, std::int32_t denominator,
                                                    std::int32_t bars, std::int32_t beats) {
  if (numerator == fTimeSignatureNumerator && denominator == fTimeSignatureDenominator && bars == fBars &&
      beats == fBeats)
    return;
  fTimeSignatureNumerator = static_cast<std::uint8_t>(numerator);
  fTimeSignatureDenominator = static_cast<std::uint8_t>(denominator);
  fBars = bars;
  fBeats = static_cast<std::uint8_t>(beats);
  // The values are stored in every ruler mode, so a later switch to bars and beats finds them
  // current; the other modes do not draw them.
  if (fRulerMode == kRulerModeBarsAndBeats) Invalidate();
}

// ---- Geometry

TRect CWaveformDetailView::GetWaveformRect(bool withHeader) const {
  TRect rect = GetBounds();
  rect.Inset(NSCorvane::GetListBoxFrameOutset());
  if (!withHeader) rect.top += kHeaderHeight;
  rect.left += kWaveformInset;
  rect.right -= kWaveformInset;
  return rect;
}

float CWaveformDetailView::FrameToX(std::int32_t frame) const {
  return NSSnipora::SampleToPixel(GetWaveformRect(false), frame, fVisibleStart, fVisibleEnd);
}

// Gives the nearest frame: 10.4 becomes 10 and 10.5 becomes 11. The upper limit is raised to the
// lower one if they come in crossed, so the range passed on is valid.
std::int32_t CWaveformDetailView::XToFrame(std::int32_t minimum, std::int32_t maximum, float x) const {
  const double position = NSSnipora::PixelToSamplePosition(GetWaveformRect(false), fVisibleStart, fVisibleEnd,
                                                           minimum, std::max(minimum, maximum), x);
  return ToFrame(std::floor(position + 0.5));
}

double CWaveformDetailView::GetFramesPerPixel() const {
  const float width = GetWaveformRect(false).GetWidth();
  // Written as a negation so that a NaN width is caught too. Callers take the 0 as no usable
  // scale: the rulers draw nothing and ZoomOutAround skips its anchor shift.
  if (!(width > 0)) return 0;
  // 48000 visible frames over 800 pixels give 60; zoomed far in, the result drops below 1.
  return static_cast<double>(fVisibleEnd - fVisibleStart) / width;
}

// Places a marker's image so that its hot spot lies on the frame's x. Loop markers hang from the
// top of the header, the others stand one pixel above its lower edge. HitTestMarkers relies on
// this rectangle.
NSCorvane::TRect CWaveformDetailView::GetMarkerRect(std::int32_t kind, std::int32_t frame) const {
  const NSSnipora::TMarkerImage image = NSSnipora::GetMarkerImage(kind, true);
  TRect header = GetWaveformRect(true);
  header.SetHeight(kHeaderHeight);
  const auto width = static_cast<float>(image.fSize.width), height = static_cast<float>(image.fSize.height);
  const float left = FrameToX(frame) - image.fHotSpot.x;
  const bool hangs = kind == NSSnipora::kMarkerLoopLeft || kind == NSSnipora::kMarkerLoopRight;
  const float top = hangs ? header.top : header.bottom - 1.0f - height;
  TRect rect(left, top, left + width, top + height);
  // Loop markers get two extra pixels on their outer side, which makes them easier to grab without
  // reaching further into the loop.
  if (kind == NSSnipora::kMarkerLoopLeft) rect.left -= 2.0f;
  if (kind == NSSnipora::kMarkerLoopRight) rect.right += 2.0f;
  return rect;
}

std::int32_t CWaveformDetailView::MarkerKindOf(const CSlice& slice) const {
  const bool selected = slice.IsSelected();
  switch (slice.GetState()) {
    case CSlice::kStateAutomatic:
      return selected ? NSSnipora::kMarkerSliceEnabledSelected : NSSnipora::kMarkerSliceEnabled;
    case CSlice::kStateHidden:
      return selected ? NSSnipora::kMarkerSliceMutedSelected : NSSnipora::kMarkerSliceMuted;
    case CSlice::kStateLocked:
      return selected ? NSSnipora::kMarkerSliceLockedSelected : NSSnipora::kMarkerSliceLocked;
    default: return NSSnipora::kMarkerSliceEnabled;
  }
}

// Reports kind 0 for the loop start, 1 for the loop end, 2 for the position marker and 3 for a
// slice. The order of the tests decides between overlapping markers: loop end, loop start, slices,
// position. On a miss outKind and outFrame are left as they were and the slice index is -1.
bool CWaveformDetailView::HitTestMarkers(const TPoint& point, std::int32_t& outKind, std::int32_t& outFrame,
                                         std::int64_t& outSliceIndex) const {
  outSliceIndex = -1;
  if (GetMarkerRect(NSSnipora::kMarkerLoopRight, fSampleInfo.fLoopEnd).Contains(point)) {
    outKind = 1;
    outFrame = fSampleInfo.fLoopEnd;
    return true;
  }
  if (GetMarkerRect(NSSnipora::kMarkerLoopLeft, fSampleInfo.fLoopStart).Contains(point)) {
    outKind = 0;
    outFrame = fSampleInfo.fLoopStart;
    return true;
  }
  // Among overlapping slices the first in the list wins.
  for (std::size_t i = 0; i < fSlices.size(); ++i) {
    if (GetMarkerRect(MarkerKindOf(fSlices[i]), fSlices[i].GetPosition()).Contains(point)) {
      outKind = 3;
      outFrame = fSlices[i].GetPosition();
      outSliceIndex = static_cast<std::int64_t>(i);
      return true;
    }
  }
  if (GetMarkerRect(NSSnipora::kMarkerPlayPosition, fPositionMarker).Contains(point)) {
    outKind = 2;
    outFrame = fPositionMarker;
    return true;
  }
  return false;
}

// Searches outwards from the frame in both directions at once, one step right and then one step
// left, so the nearest quiet frame or sign change wins and the right side wins a tie. Reaching the
// limit on either side ends the search with that limit as the answer.
std::int32_t CWaveformDetailView::FindZeroCrossing(std::int32_t frame, const NSSnipora::TSampleValues& values,
                                                   bool stereo) {
  const auto frames = static_cast<std::int64_t>(stereo ? values.size() / 2 : values.size());
  if (frames <= 0) return 0;
  const std::int64_t n = std::clamp<std::int64_t>(frame, 0, frames - 1);
  // Computed in 64 bits, so adding the reach to a very large frame number cannot overflow.
  const std::int64_t hi = std::min(n + kZeroCrossingReach, frames - 1);
  const std::int64_t lo = std::max<std::int64_t>(n - kZeroCrossingReach, 0);
  const auto left = [&](std::int64_t i) { return values[static_cast<std::size_t>(stereo ? 2 * i : i)]; };
  const auto right = [&](std::int64_t i) { return values[static_cast<std::size_t>(2 * i + 1)]; };
  const auto nearZero = [&](std::int64_t i) {
    // In stereo one quiet channel is enough, and likewise one channel changing sign below.
    return std::fabs(left(i)) < kZeroLevel || (stereo && std::fabs(right(i)) < kZeroLevel);
  };
  // An exact zero is no flip, but nearZero has already accepted such a frame.
  const auto flips = [](float a, float b) { return (a > 0 && b < 0) || (a < 0 && b > 0); };
  const auto changes = [&](std::int64_t i, std::int64_t j) {
    return flips(left(i), left(j)) || (stereo && flips(right(i), right(j)));
  };
  std::int64_t a = n, b = n;
  for (;;) {
    if (nearZero(a)) return static_cast<std::int32_t>(a);
    if (a == hi) return static_cast<std::int32_t>(hi);
    ++a;
    // With 0.5 at frames 8 to 10, 0.4 at 11 and -0.3 at 12, a search from 10 finds nothing at 11
    // or 9 and returns 12.
    if (changes(a - 1, a)) return static_cast<std::int32_t>(a);
    if (nearZero(b)) return static_cast<std::int32_t>(b);
    if (b == lo) return static_cast<std::int32_t>(lo);
    --b;
    // The crossing lies between b and b + 1. Returning the later frame matches the search to the
    // right, so one crossing gives the same answer from both sides.
    if (changes(b, b + 1)) return static_cast<std::int32_t>(b + 1);
  }
}

// Picks the smallest step that keeps ticks at least 40 pixels apart. At 2 ms per pixel 80 ms are
// wanted, so the step is 100 ms.
TRulerStep CWaveformDetailView::GetTimeRulerStep(double millisecondsPerPixel) {
  const double wanted = 40.0 * millisecondsPerPixel;
  for (double step : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
    if (step >= wanted) {
      // Labels are in seconds, so a step of 1 ms needs three decimals, 10 ms two and 100 ms one.
      const std::int32_t digits = step < 10 ? 3 : step < 100 ? 2 : step < 1000 ? 1 : 0;
      return {step, digits};
    }
  }
  // The form -1 makes DrawTimeRuler label whole minutes. Ten minutes is the largest step, however
  // far the view is zoomed out.
  return {wanted <= 60000.0 ? 60000.0 : 600000.0, -1};
}

// The same 40-pixel rule for frames: 30 frames per pixel ask for 1200 and get 5000. The form is an
// index into the suffixes and scales of DrawSampleRuler.
TRulerStep CWaveformDetailView::GetSampleRulerStep(double framesPerPixel) {
  const double wanted = 40.0 * framesPerPixel;
  struct TRow {
    double limit;
    std::int32_t form;
  };
  static const TRow kRows[] = {{10, 0},      {50, 0},      {100, 0},     {500, 0},    {1000, 1},
                               {5000, 1},    {10000, 1},   {50000, 1},   {100000, 1}, {500000, 1},
                               {1000000, 2}, {5000000, 2}, {10000000, 2}};
  for (const TRow& row : kRows)
    if (row.limit >= wanted) return {row.limit, row.form};
  return {50000000, 2};
}

NSLumShell::IWindow* CWaveformDetailView::GetShellWindow() const {
  NSLumShell::IWindow* window = nullptr;
  NSLumShellUtils::CheckLumShellResult(GetIView()->GetWindow(&window));
  return window;
}

std::uint32_t CWaveformDetailView::GetCurrentModifiers() const {
  NSLumShell::TInputState state{};
  GetInputState(state);
  return state.modifiers;
}

// ---- Drawing

void CWaveformDetailView::Draw(NSLumShell::IDrawTools* tools) {
  if (fVisibleStart == fVisibleEnd) return;
  NSCorvane::CDrawContext context(tools);
  const bool active = IsActive();
  const TRect inner = NSSnipora::DrawWaveformFrame(context, GetBounds(), active);
  TRect header = inner;
  header.SetHeight(kHeaderHeight);
  TRect body = inner;
  body.top = header.bottom;
  TRect wave = body;
  wave.left += kWaveformInset;
  wave.right -= kWaveformInset;
  // A view squeezed too small has no area for the ruler or no width for the scale, so drawing ends
  // before any mapping is used.
  if (header.HasNoArea() || wave.GetWidth() <= 0) return;
  const double p = GetFramesPerPixel();
  const double start = fVisibleStart, end = fVisibleEnd;

  DrawRulerBackground(context, header, active);
  if (fRulerMode == kRulerModeTime) DrawTimeRuler(context, header, p);
  if (fRulerMode == kRulerModeSamples) DrawSampleRuler(context, header, p);
  if (fRulerMode == kRulerModeBarsAndBeats) {
    TRect strip = header;
    strip.left += 10.0f;
    strip.right -= 11.0f;
    DrawBarsAndBeatsPass(context, strip, p, active, NSSnipora::kRulerStrip);
  }

  if (fSelectionStart < fSelectionEnd) {
    // Rounded outwards to whole pixels, so a selection from 10.2 to 10.4 still shows as one pixel
    // from 10 to 11.
    const auto x1 =
        static_cast<float>(std::floor(NSSnipora::SampleToPixelPosition(wave, fSelectionStart, start, end)));
    const auto x2 =
        static_cast<float>(std::ceil(NSSnipora::SampleToPixelPosition(wave, fSelectionEnd, start, end)));
    if (x2 > x1 && x2 >= wave.left && x1 <= wave.right)
      DrawBand(context, TRect(x1, header.top, x2, header.bottom - 1.0f));
  }

  const auto bitmapWidth = static_cast<std::uint32_t>(wave.GetWidth());
  // A negative height is turned into 0 first, because casting a negative float to unsigned is
  // undefined.
  const auto bitmapHeight = wave.GetHeight() > 0 ? static_cast<std::uint32_t>(wave.GetHeight()) : 0u;
  if (fPeakTable && !fPeakTable->empty() && fSampleValues && bitmapWidth > 0 && bitmapHeight > 0) {
    CLockableBitmap bitmap(bitmapWidth, bitmapHeight);
    {
      // The lock lives for this inner block and is released before the bitmap is drawn into the
      // context.
      CLockableBitmap::CLockScope lock(bitmap);
      const std::int32_t layout =
          fSampleInfo.IsStereo() ? NSSnipora::kChannelsStereo : NSSnipora::kChannelsMono;
      const std::int32_t display = fShowStereoAsSum ? NSSnipora::kStereoMixed : NSSnipora::kStereoSplit;
      const TRGBAColor& waveColor =
          active ? NSSnipora::kWaveformColorActive : NSSnipora::kWaveformColorInactive;
      const TRGBAColor& zeroColor =
          active ? NSSnipora::kZeroLineColorActive : NSSnipora::kZeroLineColorInactive;
      // From one peak block per pixel on, the table is fine enough; closer in, single sample
      // values are needed. At 512 frames per pixel each pixel covers two blocks. The start is an
      // integer division, so frame 1000 begins with block 3, which starts at frame 768.
      if (p >= NSSnipora::kPeakBlockFrames)
        NSSnipora::DrawWaveformFromPeaks(bitmap, wave, fVisibleStart / NSSnipora::kPeakBlockFrames, layout,
                                         display, NSSnipora::kLaneGapWide, p / NSSnipora::kPeakBlockFrames,
                                         fVerticalZoom, NSSnipora::kCentreLineOn, waveColor, zeroColor,
                                         *fPeakTable);
      else
        NSSnipora::DrawWaveformFromSamples(bitmap, wave, start, end, layout, display, fVerticalZoom,
                                           NSSnipora::kLaneGapWide, NSSnipora::kCentreLineOn, waveColor,
                                           zeroColor, *fSampleValues);
    }
    bitmap.Draw(context, TPoint(wave.left, wave.top));
  }

  // What will not sound: silence after each slice, selected slices when
  // they are left out, and the parts outside the loop.
  const auto shade = [&](double from, double to) {
    NSSnipora::ShadeSampleRange(context, start, end, from, to, wave);
  };
  const std::size_t count = fSlices.size();
  // Hidden slices are merged into the visible one before them. With slices at 0, 100 (hidden) and
  // 200 and a first length of 60, the run ends at 200 and frames 60 to 200 are shaded.
  for (std::size_t i = 0; i < count;) {
    const CSlice& slice = fSlices[i];
    const double position = slice.GetPosition();
    std::size_t j = i + 1;
    while (j < count && fSlices[j].IsHidden()) ++j;
    // The last run extends to the end of the sample.
    const double next = j < count ? fSlices[j].GetPosition() : fSampleInfo.fFrameCount;
    if (fSilenceSelected && slice.IsSelected()) shade(position, next);
    // A hidden slice can head a run only at index 0, since later ones are skipped with the run
    // before them; the rest of such a leading run is not shaded as silence.
    if ((i > 0 || !slice.IsHidden()) && position + slice.GetLength() < next)
      shade(position + slice.GetLength(), next);
    // Continues at the next slice that is not hidden, so no slice is handled twice.
    i = j;
  }
  if (fSampleInfo.HasLoop()) {
    // Parts outside the loop are shaded over the earlier shading, so silence there becomes darker
    // still.
    if (fSampleInfo.fLoopStart > 0) shade(0, fSampleInfo.fLoopStart);
    if (fSampleInfo.fLoopEnd < fSampleInfo.fFrameCount) shade(fSampleInfo.fLoopEnd, fSampleInfo.fFrameCount);
  }
  if (fSampleInfo.IsStereo() && !fShowStereoAsSum) NSSnipora::DrawChannelDivider(context, body);
  if (fRulerMode == kRulerModeBarsAndBeats)
    DrawBarsAndBeatsPass(context, wave, p, active, NSSnipora::kRulerGrid);

  // A two-pixel shadow along the top and left edges. The four rectangles are offset so that none
  // overlaps at the corner, where a second translucent fill would show as a darker spot.
  context.FillRect(TRect(body.left, body.top, body.right, body.top + 1.0f), kBodyShadowOuter);
  context.FillRect(TRect(body.left + 1.0f, body.top + 1.0f, body.right, body.top + 2.0f), kBodyShadowInner);
  context.FillRect(TRect(body.left, body.top + 1.0f, body.left + 1.0f, body.bottom), kBodyShadowOuter);
  context.FillRect(TRect(body.left + 1.0f, body.top + 2.0f, body.left + 2.0f, body.bottom), kBodyShadowInner);

  const TRect markerArea(wave.left, inner.top + 1.0f, wave.right, wave.bottom);
  const float baseline = header.bottom - 1.0f;
  const auto marker = [&](std::int32_t kind, std::int32_t frame) {
    // Both ends are included, so a loop end equal to the end of the visible range still shows its
    // marker.
    if (frame < fVisibleStart || frame > fVisibleEnd) return;
    NSSnipora::DrawMarker(context, kind, markerArea, true, active, FrameToX(frame), baseline);
  };
  // The kinds are painted in the reverse of the order HitTestMarkers tests them, so of two
  // overlapping kinds the one on top is the one that gets grabbed.
  marker(NSSnipora::kMarkerPlayPosition, fPositionMarker);
  for (const CSlice& slice : fSlices) marker(MarkerKindOf(slice), slice.GetPosition());
  if (fSampleInfo.HasLoop()) {
    marker(NSSnipora::kMarkerLoopLeft, fSampleInfo.fLoopStart);
    marker(NSSnipora::kMarkerLoopRight, fSampleInfo.fLoopEnd);
  }

  if (fHoverFrame >= 0) {
    const float x = FrameToX(fHoverFrame);
    context.FillRect(TRect(x, wave.top, x + 1.0f, wave.bottom), kHoverLine);
    // Joins the pointer to the snapped line without covering it. With the line at x = 20, a
    // pointer at 10 gives 10 to 20 and a pointer at 30 gives 21 to 30; a pointer on the line gives
    // nothing.
    const float left = std::min(fHoverPoint.x, x + 1.0f), right = std::max(fHoverPoint.x, x);
    if (right > left)
      context.FillRect(TRect(left, fHoverPoint.y, right, fHoverPoint.y + 1.0f), kHoverConnector);
  }

  // Both ends are equal while no zoom rectangle is being dragged.
  if (fZoomRectStart != fZoomRectEnd) {
    const float x1 = FrameToX(fZoomRectStart), x2 = FrameToX(fZoomRectEnd);
    if (x2 > x1) DrawBand(context, TRect(x1, wave.top + 4.0f, x2, wave.bottom - 4.0f));
  }
}

void CWaveformDetailView::DrawRulerBackground(NSCorvane::CDrawContext& context, const TRect& header,
                                              bool active) {
  // The platform's small bevel button, wider than the strip on both sides
  // and clipped to it: only a flat bevel band shows.
  NSCorvane::CClipScope clip(context, header);
  if (clip.IsEmpty()) return;
  NSCorvane::CCGContextScope platform(context);
  NSCorvane::CGraphicsStateSaver saver(platform.GetCGContext());
  const NSLumRaster::TFloatRect button{header.left - 20.0f, header.top - 1.0f, header.right + 20.0f,
                                       header.bottom};
  // A failing theme call surfaces as an exception instead of leaving an unpainted strip unnoticed.
  NSCorvane::ThrowIfOSError(
      NSLumTheme::DrawButton(platform.GetCGContext(), button, NSLumTheme::kThemeSmallBevelButton,
                             active ? NSLumTheme::kThemeStateActive : NSLumTheme::kThemeStateInactive, 0, 0));
}

// The label gets 36 pixels, from x + 4 to x + 40, which fits the minimum tick distance of 40
// pixels that the step functions keep.
void CWaveformDetailView::DrawRulerTick(NSCorvane::CDrawContext& context, const TRect& header, float x,
                                        const TUTF16String& label) {
  const auto xi = static_cast<std::int32_t>(x);
  context.DrawLine(NSSnipora::GetRulerLineColor(), 1.0f, xi, static_cast<std::int32_t>(header.top), xi,
                   static_cast<std::int32_t>(header.bottom) - 1);
  context.DrawTextInRect(
      TRect(x + 4.0f, header.top + 1.0f, x + 40.0f, header.top + 1.0f + NSSnipora::GetRulerFontHeight()),
      label, NSCorvane::kTextAlignLeft, 0, NSSnipora::GetRulerFont(), NSSnipora::GetRulerTextColor());
}

void CWaveformDetailView::DrawTimeRuler(NSCorvane::CDrawContext& context, const TRect& header, double p) {
  const double rate = fSampleInfo.fSampleRate;
  if (!(rate > 0) || !(p > 0)) return;
  // Milliseconds per pixel: 441 frames per pixel at a rate of 44100 give 10.
  const double m = p / rate * 1000.0;
  const TRulerStep step = GetTimeRulerStep(m);
  const float x0 = header.left + 10.0f;
  // In floating point: whole milliseconds would shift the ticks.
  const double t0 = fVisibleStart / rate * 1000.0;
  // The ticks keep 10 pixels clear at each end, hence the width less 20.
  const double t1 = t0 + (header.GetWidth() - 20.0f) * m;
  // Starts at the first multiple of the step at or after the left edge: from 130 ms with a step of
  // 100 the first tick is at 200.
  for (double t = std::ceil(t0 / step.fStep) * step.fStep; t <= t1; t += step.fStep) {
    const float x = std::floor(static_cast<float>((t - t0) / m)) + x0;
    // A form of 0 or more is the number of decimals for seconds; a negative one selects whole
    // minutes.
    const TUTF16String label = step.fForm >= 0
                                   ? NSTextPackageUtils::FormatLocalizedDouble(t / 1000.0, step.fForm, 1)
                                   : WithPlaceholder(u"^0 m", NSTextPackageUtils::FormatLocalizedInt64(
                                                                  static_cast<std::int64_t>(t / 60000.0), 1));
    DrawRulerTick(context, header, x, label);
  }
}

void CWaveformDetailView::DrawSampleRuler(NSCorvane::CDrawContext& context, const TRect& header, double p) {
  if (!(p > 0)) return;
  const TRulerStep step = GetSampleRulerStep(p);
  // Both tables are indexed by the step's form, so they must stay in step with GetSampleRulerStep:
  // frame 5000 with form 1 is scaled to 5 and shown as 5k.
  static const char16_t* const kForms[] = {u"^0", u"^0k", u"^0M"};
  static const double kScales[] = {1.0, 0.001, 0.000001};
  const float x0 = header.left + 10.0f;
  const double s0 = fVisibleStart;
  const double s1 = s0 + (header.GetWidth() - 20.0f) * p;
  for (double s = std::ceil(s0 / step.fStep) * step.fStep; s <= s1; s += step.fStep) {
    const float x = std::floor(static_cast<float>((s - s0) / p)) + x0;
    DrawRulerTick(context, header, x,
                  WithPlaceholder(kForms[step.fForm],
                                  NSTextPackageUtils::FormatLocalizedDouble(s * kScales[step.fForm], 0, 1)));
  }
}

// Called twice by Draw, first for the strip in the header and later for the grid over the
// waveform. The bars are fitted to the loop if there is one and to the whole sample otherwise.
void CWaveformDetailView::DrawBarsAndBeatsPass(NSCorvane::CDrawContext& context, const TRect& rect, double p,
                                               bool active, char pass) {
  double first = 0, length = fSampleInfo.fFrameCount;
  if (fSampleInfo.HasLoop()) {
    first = fSampleInfo.fLoopStart;
    length = static_cast<double>(fSampleInfo.fLoopEnd) - fSampleInfo.fLoopStart;
  }
  NSSnipora::DrawBarsAndBeats(context, rect, fVisibleStart, first, first + length, fTimeSignatureNumerator, p,
                              fTimeSignatureDenominator, fBars, fBeats, length, active, pass);
}

void CWaveformDetailView::ActivationChanged(bool) { Invalidate(); }

std::vector<NSCorvane::TRect> CWaveformDetailView::GetOpaqueRects() { return {GetBounds()}; }

void CWaveformDetailView::SetFrame(const TRect& frame) {
  SetBounds(frame);
  Invalidate();
}

// ---- Mouse editing

bool CWaveformDetailView::MouseDown(const NSLumShell::TMouseEvent& event) {
  const TPoint p = PointOf(event);
  const TRect content = GetWaveformRect(true);
  TRect header = content;
  header.SetHeight(kHeaderHeight);
  // Widened by the inset on both sides, so a marker near the first or last frame can be grabbed by
  // the part that reaches past the waveform.
  header.left -= kWaveformInset;
  header.right += kWaveformInset;
  TRect upperHalf = header;
  upperHalf.SetHeight(std::floor(kHeaderHeight * 0.5f));
  const std::int32_t lastFrame = std::max(0, fSampleInfo.fFrameCount - 1);
  const std::uint32_t modifiers = event.modifiers;

  if (NSLumShellUtils::IsContextClick(event)) {
    const std::int32_t f = XToFrame(0, lastFrame, p.x);
    if (header.Contains(p)) {
      std::int32_t kind = 0, frame = 0;
      std::int64_t index = -1;
      if (HitTestMarkers(p, kind, frame, index) && kind == 3) fHandler->SliceContextMenu(event, index);
    } else if (content.Contains(p)) {
      fHandler->WaveformContextMenu(event, f);
    }
    // A context click counts as handled even where it opened no menu, so it cannot go on to start
    // a drag.
    return true;
  }
  if (!NSLumShellUtils::IsSingleClick(event)) return false;

  fDragOffset = 0;
  bool jump = false;
  std::int32_t f = 0;
  if (header.Contains(p)) {
    if (upperHalf.Contains(p)) {
      // In the upper half a modifier brings a locator to the pointer without its marker being hit.
      // The drag offset stays 0 in that case.
      if (NSLumShellUtils::IsModifierBit1Down(modifiers)) {
        fDragMode = kDragModeLeftLocator;
        jump = true;
      } else if (NSLumShellUtils::IsModifierBit4Down(modifiers)) {
        fDragMode = kDragModeRightLocator;
        jump = true;
      }
    }
    if (fDragMode == kDragModeNone) {
      std::int32_t kind = 0;
      std::int64_t index = -1;
      if (HitTestMarkers(p, kind, f, index)) {
        if (kind == 0) fDragMode = kDragModeLeftLocator;
        if (kind == 1) fDragMode = kDragModeRightLocator;
        if (kind == 2) fDragMode = kDragModePositionMarker;
        if (kind == 3) {
          if (NSLumShellUtils::IsModifierBit1Down(modifiers)) {
            // The mode is left at kDragModeNone, so toggling a slice does not also start dragging
            // it.
            fHandler->ToggleSlice(index);
          } else {
            fDragMode = kDragModeSlice;
            fDraggedSlice = index;
          }
        }
        // The distance between the pointer and the marker's frame. Pressed at 105 on a marker at
        // 100 this is 5, and MouseMoved subtracts it so that the marker does not jump at the first
        // move.
        fDragOffset = p.x - FrameToX(f);
      } else if (fEditTool == kToolArrow || fEditTool == kToolPen) {
        fDragMode = kDragModeRubberBand;
        f = XToFrame(0, lastFrame, p.x);
        // The anchor stays fixed during the drag, while start and end are put in order around it
        // on each move.
        fSelectionStart = fSelectionEnd = fSelectionAnchor = f;
        fSelectionExtends = NSLumShellUtils::IsModifierBit1Down(modifiers);
        fHandler->SetSelection(f, f, kSelectionBegin, fSelectionExtends);
        Invalidate();
      }
    }
  } else if (content.Contains(p)) {
    f = XToFrame(0, lastFrame, p.x);
    if (NSLumShellUtils::IsModifierBit4Down(modifiers)) {
      bool canZoomIn = false, canZoomOut = false;
      CanZoom(canZoomIn, canZoomOut);
      const bool out = NSLumShellUtils::IsModifierBit2Down(modifiers);
      if (canZoomIn) {
        if (out) {
          ZoomOutAround(f, 2);
        } else {
          // Whether this is a zoom rectangle or a click is not known until the mouse moves or is
          // released. A click zooms in by 2 at once and leaves the mode unset, so no tracking
          // follows.
          const std::int32_t answer = WaitForDragOrClick(event);
          if (answer == NSLumShell::kDragStarted || answer == NSLumShell::kDragAfterHold) {
            fDragMode = kDragModeZoomRect;
            fZoomAnchor = f;
          } else if (answer == NSLumShell::kClicked) {
            ZoomInAround(f, 2);
          }
        }
      } else if (out && canZoomOut) {
        ZoomOutAround(f, 2);
      }
    } else if (fEditTool == kToolPen) {
      fDragMode = kDragModePen;
      // Modifier bit 2 turns the snapping to zero crossings off, as it does in Hover and when a
      // slice is dragged.
      if (!NSLumShellUtils::IsModifierBit2Down(modifiers) && fSampleValues)
        f = FindZeroCrossing(f, *fSampleValues, fSampleInfo.IsStereo());
    } else {
      fDragMode = kDragModeClick;
    }
  }
  if (fDragMode == kDragModeNone) return false;

  // If tracking fails to begin, the mode must be reset here: a stale one would keep the next press
  // in the header from choosing its own.
  try {
    NSMouseCaptureUtils::BeginAutoScrollTracking(*this, *this, NSMouseCaptureUtils::kAutoScrollHorizontal,
                                                 GetShellWindow(), GetIView());
  } catch (...) {
    fDragMode = kDragModeNone;
    fSelectionStart = fSelectionEnd = -1;
    throw;
  }
  // Sent after tracking has begun, so the handler is not told of a drag that failed to start.
  // Position marker, rubber band and zoom rectangle need no BeginDrag.
  switch (fDragMode) {
    case kDragModeLeftLocator: fHandler->BeginDrag(kDragLeftLocator, -1, jump ? 0 : f); break;
    case kDragModeRightLocator: fHandler->BeginDrag(kDragRightLocator, -1, jump ? 0 : f); break;
    case kDragModeSlice: fHandler->BeginDrag(kDragSlice, fDraggedSlice, f); break;
    case kDragModePen: fHandler->BeginDrag(kDragPen, -1, f); break;
    case kDragModeClick: fHandler->BeginDrag(kDragClick, -1, f); break;
    default: break;
  }
  // BeginDrag was given frame 0 for a jump; this first move brings the locator to the pointer
  // under the same limits as any later one.
  if (jump) MouseMoved(p);
  NSLumShellUtils::UpdateCursor();
  return true;
}

// Called for each move while tracking. Markers are moved through the handler; the rubber band and
// the zoom rectangle are also kept in fields that Draw reads.
void CWaveformDetailView::MouseMoved(const TPoint& position) {
  const float x = position.x - fDragOffset;
  const std::int32_t frames = fSampleInfo.fFrameCount;
  const std::int32_t lastFrame = std::max(0, frames - 1);
  switch (fDragMode) {
    case kDragModeLeftLocator: {
      // The loop start stays at least one frame before the loop end: an end of 500 allows up to
      // 499. The max keeps the upper limit from falling below the lower one, which std::clamp does
      // not permit.
      const std::int32_t high = std::max(fSampleInfo.fLoopEnd - 1, fSampleInfo.fRangeFirst);
      fHandler->DragTo(std::clamp(XToFrame(0, lastFrame, x), fSampleInfo.fRangeFirst, high));
      break;
    }
    case kDragModeRightLocator: {
      // The loop may end at the sample's end, one past its last frame.
      const std::int32_t low = std::min(fSampleInfo.fLoopStart + 1, fSampleInfo.fRangeLast);
      fHandler->DragTo(std::clamp(XToFrame(0, frames, x), low, fSampleInfo.fRangeLast));
      break;
    }
    case kDragModePositionMarker: fHandler->SetPositionMarker(XToFrame(0, lastFrame, x)); break;
    case kDragModeSlice: {
      std::int32_t f = XToFrame(0, lastFrame, x);
      // This callback receives a position without modifiers, so they are read live; snapping can
      // be switched on and off during the drag.
      if (!NSLumShellUtils::IsModifierBit2Down(GetCurrentModifiers()) && fSampleValues)
        f = FindZeroCrossing(f, *fSampleValues, fSampleInfo.IsStereo());
      fHandler->DragTo(f);
      break;
    }
    case kDragModeRubberBand: {
      // Limited by the frame count and not by the last frame, so the band can reach the very end
      // of the sample.
      const std::int32_t f = XToFrame(0, frames, position.x);
      if (f > fSelectionAnchor) {
        fSelectionStart = fSelectionAnchor;
        fSelectionEnd = f;
      } else {
        fSelectionStart = f;
        fSelectionEnd = fSelectionAnchor;
      }
      fHandler->SetSelection(fSelectionStart, fSelectionEnd, kSelectionMoved, fSelectionExtends);
      break;
    }
    case kDragModePen:
    case kDragModeClick: fHandler->DragTo(XToFrame(0, lastFrame, x)); break;
    case kDragModeZoomRect: {
      const std::int32_t f = XToFrame(0, lastFrame, position.x);
      fZoomRectStart = std::min(f, fZoomAnchor);
      fZoomRectEnd = std::max(f, fZoomAnchor);
      break;
    }
    default: return;
  }
  Invalidate();
}

// The reason code is not used, so a drag ends the same way whatever ended the tracking.
void CWaveformDetailView::TrackingEnded(std::int32_t) {
  const std::int32_t mode = fDragMode;
  // The mode ends first: what the handler does next may draw or ask again.
  fDragMode = kDragModeNone;
  fDraggedSlice = -1;
  switch (mode) {
    case kDragModeLeftLocator:
    case kDragModeRightLocator:
    case kDragModeSlice:
    case kDragModePen:
    case kDragModeClick: fHandler->EndDrag(); break;
    case kDragModeRubberBand: {
      const std::int32_t start = fSelectionStart, end = fSelectionEnd;
      // Taken off the view before the handler is called, so a repaint from within that call no
      // longer shows the band.
      fSelectionStart = fSelectionEnd = -1;
      Invalidate();
      fHandler->SetSelection(start, end, kSelectionEnded, fSelectionExtends);
      break;
    }
    case kDragModeZoomRect: {
      const std::int32_t start = fZoomRectStart, end = fZoomRectEnd;
      fZoomRectStart = fZoomRectEnd = 0;
      Invalidate();
      // A rectangle dragged back to where it began has no width and is treated like a click: zoom
      // in by 2 around the anchor.
      if (start != end)
        fHandler->SetVisibleRange(start, end);
      else
        ZoomInAround(fZoomAnchor, 2);
      break;
    }
    default: break;
  }
}

// Locators, slices and the position marker set no cursor of their own: outCursor becomes null and
// the result is false.
bool CWaveformDetailView::GetTrackingCursor(const TPoint&, const TPoint&, NSLumShell::ICursor** outCursor) {
  NSLumShell::ICursor* cursor = nullptr;
  bool handled = false;
  switch (fDragMode) {
    case kDragModeRubberBand: handled = NSSnipora::GetShellCursor(kCursorRubberBand, cursor); break;
    case kDragModePen: handled = NSSnipora::GetShellCursor(kCursorPen, cursor); break;
    case kDragModeClick: handled = NSSnipora::GetShellCursor(kCursorWaveformClick, cursor); break;
    case kDragModeZoomRect: handled = NSSnipora::GetShellCursor(kCursorZoomIn, cursor); break;
    default: break;
  }
  if (outCursor) *outCursor = cursor;
  return handled;
}

// Finds the frame the pen would act on and stores it for Draw. When the tool, the position or
// modifier bit 4 rules the pen out, a line still shown is removed.
void CWaveformDetailView::Hover(const TPoint& position, std::uint32_t modifiers) {
  if (fEditTool == kToolPen && GetWaveformRect(false).Contains(position) &&
      !NSLumShellUtils::IsModifierBit4Down(modifiers)) {
    std::int32_t f = XToFrame(0, std::max(0, fSampleInfo.fFrameCount - 1), position.x);
    if (!NSLumShellUtils::IsModifierBit2Down(GetCurrentModifiers()) && fSampleValues)
      f = FindZeroCrossing(f, *fSampleValues, fSampleInfo.IsStereo());
    // The pointer is compared as well as the frame, because the connector follows the pointer even
    // while the snapped frame stays the same.
    if (f == fHoverFrame && position == fHoverPoint) return;
    fHoverFrame = f;
    fHoverPoint = position;
    Invalidate();
  } else if (fHoverFrame >= 0) {
    fHoverFrame = -1;
    Invalidate();
  }
}

// For changes without a mouse event, such as a new visible range or a modifier key: asks for the
// current pointer and modifiers and hovers there.
void CWaveformDetailView::HoverAtPointer() {
  NSLumShell::TInputState state{};
  GetInputState(state);
  Hover(TPoint(static_cast<float>(state.x), static_cast<float>(state.y)), state.modifiers);
}

bool CWaveformDetailView::MouseMoved(const NSLumShell::TMouseEvent& event, std::int32_t code) {
  if (code == NSLumShell::kHoverCode) Hover(PointOf(event), event.modifiers);
  return false;
}

void CWaveformDetailView::MouseInsideChanged(bool inside) {
  if (!inside && fHoverFrame >= 0) {
    fHoverFrame = -1;
    Invalidate();
  }
}

// Called by the shell, so exceptions are turned into result codes here instead of passing through
// its interface.
NSLumShell::TResult CWaveformDetailView::OnModifiersChanged() {
  try {
    NSLumShellUtils::UpdateCursor();
    if (fEditTool == kToolPen) HoverAtPointer();
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

// Follows the same areas and modifiers as MouseDown, so the cursor announces what a press would
// do. A result of true with a null cursor means the place is handled but has no special cursor.
bool CWaveformDetailView::GetCursor(const NSLumShell::TMouseEvent& event, std::int32_t code,
                                    NSLumShell::ICursor*& outCursor) {
  outCursor = nullptr;
  if (code != NSLumShell::kHoverCode) return false;
  const TPoint p = PointOf(event);
  const TRect content = GetWaveformRect(true);
  TRect header = content;
  header.SetHeight(kHeaderHeight);
  TRect upperHalf = header;
  upperHalf.SetHeight(std::floor(kHeaderHeight * 0.5f));
  const std::uint32_t modifiers = event.modifiers;
  if (header.Contains(p)) {
    // This is where a press makes a locator jump, so no marker test is needed.
    if (upperHalf.Contains(p) &&
        (NSLumShellUtils::IsModifierBit1Down(modifiers) || NSLumShellUtils::IsModifierBit4Down(modifiers)))
      return true;
    std::int32_t kind = 0, frame = 0;
    std::int64_t index = -1;
    const bool hit = HitTestMarkers(p, kind, frame, index);
    switch (fEditTool) {
      case kToolArrow:
      case kToolPen:
        if (!hit) NSSnipora::GetShellCursor(kCursorRubberBand, outCursor);
        break;
      case kToolMute:
        if (hit && kind == 3) NSSnipora::GetShellCursor(kCursorMute, outCursor);
        break;
      case kToolLock:
        if (hit && kind == 3) NSSnipora::GetShellCursor(kCursorLock, outCursor);
        break;
      default: break;
    }
    return true;
  }
  if (content.Contains(p)) {
    if (NSLumShellUtils::IsModifierBit4Down(modifiers)) {
      bool canZoomIn = false, canZoomOut = false;
      CanZoom(canZoomIn, canZoomOut);
      if (NSLumShellUtils::IsModifierBit2Down(modifiers))
        NSSnipora::GetShellCursor(canZoomOut ? kCursorZoomOut : kCursorNoZoom, outCursor);
      else
        NSSnipora::GetShellCursor(canZoomIn ? kCursorZoomIn : kCursorNoZoom, outCursor);
    } else {
      NSSnipora::GetShellCursor(fEditTool == kToolPen ? kCursorPen : kCursorWaveformClick, outCursor);
    }
    return true;
  }
  return false;
}

// ---- Zoom and scroll

void CWaveformDetailView::CanZoom(bool& outCanZoomIn, bool& outCanZoomOut) const {
  outCanZoomIn = GetFramesPerPixel() > kZoomInLimit;
  // Possible as long as some part of the sample lies outside the visible range.
  outCanZoomOut = fVisibleStart > 0 || fVisibleEnd < fSampleInfo.fFrameCount;
}

void CWaveformDetailView::CanScroll(bool& outCanScrollLeft, bool& outCanScrollRight) const {
  outCanScrollLeft = fVisibleStart > 0;
  outCanScrollRight = fVisibleEnd < fSampleInfo.fFrameCount;
}

void CWaveformDetailView::CanZoomVertically(bool& outCanZoomIn, bool& outCanZoomOut) const {
  outCanZoomIn = fVerticalZoom < kMaximumVerticalZoom;
  outCanZoomOut = fVerticalZoom > 1.0;
}

// Moves to the next finer step of a grid starting at 1/16 frame per pixel and growing by the
// factor. The range is a request to the handler; an anchor of -1 stands for the position marker.
void CWaveformDetailView::ZoomInAround(std::int32_t anchorFrame, double factor) {
  const double width = GetWaveformRect(false).GetWidth();
  // A factor of 1 or less, or no width, would never reach the grid.
  if (!(factor > 1.0) || !(width > 0)) return;
  const double p = GetFramesPerPixel();
  if (p <= kSmallestFramesPerPixel) return;
  // Ends at the largest grid step below the present scale: with factor 2, a scale of 100 gives 64
  // and a scale of 64 gives 32.
  double q = kSmallestFramesPerPixel;
  while (p > q * factor) q *= factor;
  double s = fVisibleStart;
  double e = std::trunc(width * q + fVisibleStart);
  const double anchor = anchorFrame == -1 ? fPositionMarker : anchorFrame;
  if (fVisibleStart < anchor && anchor < fVisibleEnd) {
    // Keeps the anchor under the same pixel. Start 1000, anchor 1200, from 4 to 2 frames per
    // pixel: the shift is 200 - 200 / 4 * 2 = 100, and the anchor stays at pixel 50. An anchor out
    // of view leaves the left edge fixed.
    const double shift = (anchor - fVisibleStart) - (anchor - fVisibleStart) / p * q;
    s += shift;
    e += shift;
  }
  fHandler->SetVisibleRange(ToFrame(std::max(0.0, s)),
                            ToFrame(std::min(static_cast<double>(fSampleInfo.fFrameCount), e)));
}

void CWaveformDetailView::ZoomOutAround(std::int32_t anchorFrame, double factor) {
  const double width = GetWaveformRect(false).GetWidth();
  if (!(factor > 1.0) || !(width > 0)) return;
  const double p = GetFramesPerPixel();
  const double frames = fSampleInfo.fFrameCount;
  // Searches the same grid upwards. The added 0.00625 allows for ranges rounded to whole frames: a
  // scale of 1.998 counts as 2 and moves on to 4 instead of to 2 again.
  double q = factor / 16.0;
  while (q <= p + 0.00625) q *= factor;
  double s = fVisibleStart;
  double e = std::floor(width * q + fVisibleStart + 0.5);
  const double anchor = anchorFrame == -1 ? fPositionMarker : anchorFrame;
  if (p > 0 && fVisibleStart < anchor && anchor < fVisibleEnd) {
    const double shift = (anchor - fVisibleStart) - (anchor - fVisibleStart) / p * q;
    s += shift;
    e += shift;
  }
  // A range that sticks out is moved back inside with its length kept. In 1000 frames, 300 to 1200
  // becomes 100 to 1000; 100 to 1200 does not fit and becomes the whole sample.
  if (s < 0) {
    e -= s;
    s = 0;
  }
  if (e > frames) {
    const double over = e - frames;
    if (over > s) {
      s = 0;
      e = frames;
    } else {
      s -= over;
      e -= over;
    }
  }
  fHandler->SetVisibleRange(ToFrame(s), ToFrame(e));
}

// The new zoom is stored before the handler is told, so a query from within that call finds the
// new value. At a limit nothing changes and nothing is reported.
void CWaveformDetailView::VerticalZoomIn(double factor) {
  const double zoom = std::clamp(fVerticalZoom * factor, 1.0, kMaximumVerticalZoom);
  if (zoom == fVerticalZoom) return;
  fVerticalZoom = zoom;
  Invalidate();
  fHandler->VerticalZoomChanged(zoom);
}

void CWaveformDetailView::VerticalZoomOut(double factor) {
  // Keeps the division below from meeting zero or a negative factor.
  if (!(factor > 0)) return;
  const double zoom = std::clamp(fVerticalZoom / factor, 1.0, kMaximumVerticalZoom);
  if (zoom == fVerticalZoom) return;
  fVerticalZoom = zoom;
  Invalidate();
  fHandler->VerticalZoomChanged(zoom);
}

namespace {
// Grows with the wheel movement but adds at least 1/16: a delta of 10 gives 1.0625, one of 200
// gives 1.2. The result is above 1, as both horizontal zoom methods require.
double WheelFactor(std::int32_t delta) {
  return 1.0 + std::max(std::fabs(static_cast<double>(delta)) / 1000.0, 1.0 / 16.0);
}
}  // namespace

void CWaveformDetailView::WheelVerticalZoom(std::int32_t delta) {
  if (delta > 0 && fVerticalZoom < kMaximumVerticalZoom) VerticalZoomIn(WheelFactor(delta));
  if (delta < 0 && fVerticalZoom > 1.0) VerticalZoomOut(WheelFactor(delta));
}

void CWaveformDetailView::WheelHorizontalZoom(std::int32_t delta) {
  bool canZoomIn = false, canZoomOut = false;
  CanZoom(canZoomIn, canZoomOut);
  // The -1 zooms around the position marker and not around the pointer.
  if (delta > 0 && canZoomIn) ZoomInAround(-1, WheelFactor(delta));
  if (delta < 0 && canZoomOut) ZoomOutAround(-1, WheelFactor(delta));
}

void CWaveformDetailView::ScrollRightByPixels(std::int32_t pixels) {
  if (fVisibleEnd >= fSampleInfo.fFrameCount) return;
  // Rounded, but at least one frame: far zoomed in, 5 pixels at 1/16 are less than half a frame
  // and would otherwise not move the view.
  const auto step = std::max<std::int64_t>(1, static_cast<std::int64_t>(pixels * GetFramesPerPixel() + 0.5));
  const std::int64_t end = std::min<std::int64_t>(fVisibleEnd + step, fSampleInfo.fFrameCount);
  // The start moves by what the end really moved, so the length is kept: 100 to 300 with a step of
  // 80 in 350 frames becomes 150 to 350.
  fHandler->SetVisibleRange(static_cast<std::int32_t>(fVisibleStart + end - fVisibleEnd),
                            static_cast<std::int32_t>(end));
}

void CWaveformDetailView::ScrollLeftByPixels(std::int32_t pixels) {
  if (fVisibleStart <= 0) return;
  const auto step = std::max<std::int64_t>(1, static_cast<std::int64_t>(pixels * GetFramesPerPixel() + 0.5));
  const std::int64_t start = std::max<std::int64_t>(fVisibleStart - step, 0);
  fHandler->SetVisibleRange(static_cast<std::int32_t>(start),
                            static_cast<std::int32_t>(fVisibleEnd + start - fVisibleStart));
}

void CWaveformDetailView::ScrollByPixels(std::int32_t pixels) {
  if (pixels < 0 && fVisibleStart > 0) ScrollLeftByPixels(-pixels);
  if (pixels > 0 && fVisibleEnd < fSampleInfo.fFrameCount) ScrollRightByPixels(pixels);
}

// Leaves the view alone while the marker is visible. Otherwise it starts at the last slice at or
// before the marker if the marker then fits into view, and at the marker itself if not. Breaking
// off at the first later slice relies on the slices being sorted by position.
void CWaveformDetailView::ScrollToPositionMarker() {
  if (fVisibleStart <= fPositionMarker && fPositionMarker <= fVisibleEnd) return;
  std::int32_t a = 0;
  for (const CSlice& slice : fSlices) {
    if (slice.GetPosition() > fPositionMarker) break;
    a = slice.GetPosition();
  }
  const std::int32_t length = fVisibleEnd - fVisibleStart;
  // With 1000 visible frames and the marker at 5000, a slice at 4500 becomes the start; one at
  // 3000 is too far away, so the start is 5000.
  std::int32_t start = length <= fPositionMarker - a ? fPositionMarker : a;
  // Added in 64 bits against overflow. Near the end the view is moved back so that it stays full.
  if (static_cast<std::int64_t>(start) + length > fSampleInfo.fFrameCount)
    start = std::max(fSampleInfo.fFrameCount - length, 0);
  fHandler->SetVisibleRange(start, start + length);
}

bool CWaveformDetailView::MouseWheel(const NSLumShell::TWheelEvent& event) {
  // Notches scroll by the shell's step in pixels; pixel deltas as they are.
  const auto step = event.kind == NSLumShell::kWheelNotches
                        ? static_cast<float>(static_cast<std::int32_t>(NSLumShellUtils::GetWheelScrollStep()))
                        : 1.0f;
  const auto a = static_cast<std::int32_t>(event.deltaX * step);
  const auto b = static_cast<std::int32_t>(event.deltaY * step);
  if (NSLumShellUtils::IsModifierBit4Down(event.modifiers)) {
    // With modifier bit 4 the vertical wheel movement zooms along the time axis and the horizontal
    // one zooms the level.
    WheelHorizontalZoom(b);
    WheelVerticalZoom(a);
  } else {
    // Negated because ScrollByPixels takes positive values as moving towards the end, while a
    // positive wheel delta goes back towards the start.
    ScrollByPixels(-b);
  }
  return true;
}

NSCorvane::TRect CWaveformDetailView::GetAutoScrollRect(const TPoint&) {
  TRect rect = GetFrame();
  rect.left += kWaveformInset;
  rect.right -= kWaveformInset;
  return rect;
}

// Each unit of dx moves the view by 64 pixels' worth of frames: at 10 frames per pixel, dx = 1
// starts it 640 frames later. The upper limit leaves room for the whole visible length, so the
// range keeps its size at the end of the sample.
bool CWaveformDetailView::AutoScroll(std::int32_t dx, std::int32_t) {
  if (dx == 0) return false;
  const std::int32_t length = fVisibleEnd - fVisibleStart;
  const std::int32_t start =
      XToFrame(0, std::max(0, fSampleInfo.fFrameCount - length), GetWaveformRect(false).left + 64.0f * dx);
  fHandler->SetVisibleRange(start, start + length);
  return true;
}
