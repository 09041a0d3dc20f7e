/*
 * Draws the whole sample small enough to fit one strip, with play and loop markers over it, and
 * leaves scrolling and the grip to a navigator it owns. The setters store a value and invalidate
 * the navigator, which was given this object as its look; the Draw methods then paint from the
 * stored values. The length starts at zero, so no waveform appears until SetSampleLength is given
 * a positive one. Peaks and samples are borrowed through pointers and read at each content draw.
 */
#include "mainwindow/waveform/WaveformNavigatorView.h"

#include <cmath>

#include "app/Skin.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/PixelDrawing.h"

using NSCorvane::TRect;
using NSCorvane::TRGBAColor;

namespace {
// The application's skin; where no start-up made one (a window built in a
// test), a skin of the navigator's own with the same pictures and insets.
const NSNavigator::INavigatorSkin& NavigatorSkin() {
  if (NSSniporaSkin::HasSkin()) return NSSniporaSkin::GetSkin();
  // Built on the first call that finds no application skin and kept until the program ends, so the
  // pointer handed to the navigator stays valid.
  static const NSSniporaSkin::CSniporaSkin ownSkin;
  return ownSkin;
}
}  // namespace

CWaveformNavigatorView::CWaveformNavigatorView(NSLumShellGlue::CABCView& parent,
                                               NSNavigator::INavigatorHandler* handler,
                                               const NSSnipora::TPeakTable* peaks,
                                               const NSSnipora::TSampleValues* samples, bool stereo)
    : fPeaks(peaks), fSamples(samples), fStereo(stereo) {
  // The Draw methods and LogicalSize dereference fNavigator, which is null until this assignment
  // completes, so the sizing below has to come after it.
  fNavigator = NSLumShellGlue::MakeSharedView(new NSNavigator::CNavigatorView(
      parent, handler, this, &NavigatorSkin(), NSNavigator::kNavigatorHorizontal, 1));
  const TRect content = fNavigator->GetContentRect();
  fNavigator->SetFrame(content, LogicalSize());
  InvalidateWaveform();
}

// The navigator holds this object as its look, so the share is dropped while the fields and
// overrides are still intact.
CWaveformNavigatorView::~CWaveformNavigatorView() { fNavigator.reset(); }

NSCorvane::TSize CWaveformNavigatorView::LogicalSize() const {
  const TRect area = NSNavigator::InsetBy(
      fNavigator->GetContentRect(), fNavigator->GetSkin().GetHandleInsets(NSNavigator::kNavigatorHorizontal));
  return NSCorvane::TSize(std::max(0.0f, area.GetWidth()), std::max(0.0f, area.GetHeight()));
}

void CWaveformNavigatorView::SetFrame(const TRect& frame) {
  // Measured from the new frame, because LogicalSize would still see the navigator's old content
  // rectangle.
  const TRect area =
      NSNavigator::InsetBy(frame, fNavigator->GetSkin().GetHandleInsets(NSNavigator::kNavigatorHorizontal));
  fNavigator->SetFrame(frame,
                       NSCorvane::TSize(std::max(0.0f, area.GetWidth()), std::max(0.0f, area.GetHeight())));
}

TRect CWaveformNavigatorView::GetFrame() const { return fNavigator->GetContentRect(); }

void CWaveformNavigatorView::SetVisibleRange(const NSNavigator::TNavigatorRange& range) {
  fNavigator->SetRange(range);
}

void CWaveformNavigatorView::SetSampleLength(std::int32_t frames) {
  // An equal length returns early, so sample data replaced by other data of the same length needs
  // its own call to InvalidateWaveform.
  if (frames == fLength) return;
  fLength = frames;
  InvalidateWaveform();
}

void CWaveformNavigatorView::SetStereo(bool stereo) {
  if (stereo == fStereo) return;
  fStereo = stereo;
  InvalidateWaveform();
}

void CWaveformNavigatorView::SetMergeChannels(bool merge) {
  if (merge == fMergeChannels) return;
  fMergeChannels = merge;
  InvalidateWaveform();
}

void CWaveformNavigatorView::InvalidateWaveform() {
  const NSCorvane::TSize size = LogicalSize();
  fNavigator->InvalidateContent(TRect(0, 0, size.width, size.height));
}

void CWaveformNavigatorView::SetPlayPosition(std::int32_t frame) {
  if (frame == fPlayPosition) return;
  // The markers belong to the overlay, so the waveform content is not invalidated when only they
  // move.
  fNavigator->Invalidate();
  fPlayPosition = frame;
}

void CWaveformNavigatorView::SetLoop(bool shown, std::int32_t start, std::int32_t end) {
  if (shown == fLoopShown && start == fLoopStart && end == fLoopEnd) return;
  fNavigator->Invalidate();
  fLoopShown = shown;
  fLoopStart = start;
  fLoopEnd = end;
}

float CWaveformNavigatorView::SampleToX(std::int32_t frame) const {
  const TRect area = NSNavigator::InsetBy(
      fNavigator->GetContentRect(), fNavigator->GetSkin().GetHandleInsets(NSNavigator::kNavigatorHorizontal));
  if (fLength <= 0) return area.left;
  // Rounds down to a whole pixel step from the left edge: with left 10, width 200 and length 1000,
  // frame 333 gives 66.6, so 76. Frames outside the sample are not clamped.
  return static_cast<float>(std::floor(static_cast<double>(frame) * area.GetWidth() / fLength)) + area.left;
}

bool CWaveformNavigatorView::IsTracking() const { return fNavigator->IsTracking(); }

void CWaveformNavigatorView::DrawBackground(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  context.FillRect(fNavigator->GetContentRect(), TRGBAColor{255, 255, 255, 255});
}

void CWaveformNavigatorView::DrawContent(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  // Filled before the early return below, so a view without data or length shows plain white.
  context.FillRect(context.GetClipBounds(), TRGBAColor{255, 255, 255, 255});
  const NSCorvane::TSize size = LogicalSize();
  const TRect wave(0, 3, size.width, size.height - 3);
  const auto width = static_cast<std::uint32_t>(std::max(0.0f, wave.GetWidth()));
  const auto height = static_cast<std::uint32_t>(std::max(0.0f, wave.GetHeight()));
  // Nothing below one pixel: the frames per pixel would divide by zero.
  if (fLength <= 0 || width == 0 || height == 0 || !fPeaks || !fSamples) return;
  // Divides by the truncated width, so the bitmap's whole columns span the full length.
  const double samplesPerPixel = static_cast<double>(fLength) / width;
  CLockableBitmap bitmap(width, height);
  {
    CLockableBitmap::CLockScope lock(bitmap);
    const TRGBAColor& color =
        fNavigator->IsActive() ? NSSnipora::kWaveformColorActive : NSSnipora::kWaveformColorInactive;
    const std::int32_t layout = fStereo ? NSSnipora::kChannelsStereo : NSSnipora::kChannelsMono;
    const std::int32_t display = fMergeChannels ? NSSnipora::kStereoMixed : NSSnipora::kStereoSplit;
    const TRGBAColor black{0, 0, 0, 255};
    // At 90000 frames over 300 columns a pixel covers 300 frames, so the peak table is used at 300
    // / 256 = 1.171875 entries per pixel; at 60000 frames it covers 200, finer than one entry, so
    // the samples are read.
    if (samplesPerPixel >= NSSnipora::kPeakBlockFrames)
      NSSnipora::DrawWaveformFromPeaks(bitmap, wave, 0, layout, display, NSSnipora::kLaneGapNarrow,
                                       samplesPerPixel / NSSnipora::kPeakBlockFrames, 1.0,
                                       NSSnipora::kCentreLineOff, color, black, *fPeaks);
    else
      NSSnipora::DrawWaveformFromSamples(bitmap, wave, 0, fLength, layout, display, 1.0,
                                         NSSnipora::kLaneGapNarrow, NSSnipora::kCentreLineOff, color, black,
                                         *fSamples);
  }
  bitmap.Draw(context, NSCorvane::TPoint(wave.left, wave.top));
}

void CWaveformNavigatorView::DrawOverlay(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  TRect markers = fNavigator->GetContentRect();
  markers.top += 3.0f;
  const float baseline = markers.top + 8.0f;
  const bool active = fNavigator->IsActive();
  NSSnipora::DrawMarker(context, NSSnipora::kMarkerPlayPosition, markers, false, active,
                        SampleToX(fPlayPosition), baseline);
  if (fLoopShown) {
    NSSnipora::DrawMarker(context, NSSnipora::kMarkerLoopLeft, markers, false, active, SampleToX(fLoopStart),
                          baseline);
    // The loop end is exclusive, so the marker stands on the last frame inside: for end 1000 of
    // 1000 frames over 200 pixels, frame 999 lands at 199 from the left, not 200.
    NSSnipora::DrawMarker(context, NSSnipora::kMarkerLoopRight, markers, false, active,
                          SampleToX(fLoopEnd - 1), baseline);
  }
}
