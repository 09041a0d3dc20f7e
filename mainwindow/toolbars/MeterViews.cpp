/*
 * Each poll takes the newest extremes out of the current record source, keeps them if they exceed
 * the held ones, and lets the held ones fall back by elapsed time. Held linear values are mapped
 * to integer positions and then to segments, and a view is invalidated when its segments, its clip
 * light or its activation change. Draw works from the stored positions alone, combining lit and
 * unlit parts of one skin picture. Clock and record source are process-wide and shared by both
 * views. UpdatePositions also stamps the time the next decay is measured from, so where it is
 * called within a poll matters.
 */
#include "mainwindow/toolbars/MeterViews.h"

#include <algorithm>
#include <cmath>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/Time.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {
namespace {

constexpr std::int32_t kSelfDrawingMode = 4701;
constexpr std::uint32_t kMeterRateKind = 22;
constexpr std::int32_t kClipRows = 17;
// Segments are 5 pixels high and stack upwards from here: all 36 reach 197 - 180 = 17, exactly the
// lower edge of the clip light's rows.
constexpr std::int32_t kBarBottom = 197;
constexpr std::int64_t kClipHoldMs = 500;
// About -90 dB, the bottom of the peak scale; held peaks below it already show position 0, so
// their decay can stop.
constexpr float kPeakFloor = 3.1622782e-5f;
// These two limits map to positions 522 and 477, both still segment 0. Decay may therefore stop
// inside them without leaving a segment lit beside the centre.
constexpr float kGainUpperRest = 1.0630957f;
constexpr float kGainLowerRest = 0.9369043f;
// Picture sizes while the skin has none (mono and stereo share them).
constexpr NSCorvane::TPixelSize kStandInPeakMeter{28, 200};
constexpr NSCorvane::TPixelSize kStandInCompressorMeter{166, 24};

TMeterClock& Clock() {
  static TMeterClock clock;
  return clock;
}

class CDocumentMeterRecords final : public IMeterRecords {
 public:
  float TakeOutputPeakLeft(CSniporaDocument& d) override { return d.TakeOutputPeakLeft(); }
  float TakeOutputPeakRight(CSniporaDocument& d) override { return d.TakeOutputPeakRight(); }
  bool TakeOutputClipped(CSniporaDocument& d) override { return d.TakeOutputClipped(); }
  float TakeCompressorMinGain(CSniporaDocument& d) override { return d.TakeCompressorMinGain(); }
  float TakeCompressorMaxGain(CSniporaDocument& d) override { return d.TakeCompressorMaxGain(); }
};

IMeterRecords& DocumentRecords() {
  static CDocumentMeterRecords records;
  return records;
}

// Returns the pointer itself by reference so that SetMeterRecords can swap it. The slot does not
// own its target, which must outlive its use by polling views.
IMeterRecords*& RecordsSlot() {
  static IMeterRecords* records = &DocumentRecords();
  return records;
}

NSCorvane::TPixelSize PictureSize(const char* name, NSCorvane::TPixelSize standIn) {
  const NSCorvane::TPixelSize size = GetSkinPictureSize(name);
  return size.width > 0 && size.height > 0 ? size : standIn;
}

// The lit segments of a bar (0..36) and the segment offsets of the gain bar's ends (-15..15).
std::int32_t PeakSegments(std::int32_t position) {
  // Division rounds down, so the 36th segment needs the full 999; 998 still gives 35.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(position) * 36 / 999);
}
std::int32_t GainSegments(std::int32_t position) {
  // Truncation towards zero makes the rest zone symmetric: positions 467 to 533 give 0, while 534
  // gives 1 and 466 gives -1.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(position) - 500) * 15 / 500);
}

// Blocks of 64 frames at 44100 Hz in the time between polls.
double BlocksSince(std::int64_t last, std::int64_t now) {
  // A clock that steps back counts as no time, since a negative count would make the decay factor
  // exceed 1 and the bars grow. 100 ms are about 68.9 blocks.
  return static_cast<double>(std::max<std::int64_t>(0, now - last)) / 1000.0 * 44100.0 / 64.0;
}

// Draws part of the picture; without the skin's picture, a lit or unlit fill.
void DrawMeterPart(NSCorvane::CDrawContext& context, const char* name, float x, float y, float sourceX,
                   float sourceY, float width, float height, bool lit, bool clipLight) {
  // Empty parts are normal: a full peak bar has no unlit rest above it.
  if (width <= 0 || height <= 0) return;
  // With a picture, the source offset alone decides whether the part looks lit; the two flags
  // choose a colour just for the fill below.
  if (GetSkinPictureSize(name).width > 0) {
    context.DrawBitmapPart(GetSkinBitmapID(name), x, y, sourceX, sourceY, width, height);
    return;
  }
  NSCorvane::TRGBAColor color{0x30, 0x30, 0x30, 0xFF};
  if (clipLight)
    color =
        lit ? NSCorvane::TRGBAColor{0xE8, 0x20, 0x20, 0xFF} : NSCorvane::TRGBAColor{0x50, 0x18, 0x18, 0xFF};
  else if (lit)
    color = NSCorvane::TRGBAColor{0x30, 0xD0, 0x40, 0xFF};
  context.FillRect(NSCorvane::TRect(x, y, x + width, y + height), color);
}

}  // namespace

std::int32_t PeakToMeterPosition(float peak) {
  if (std::isnan(peak)) return 0;
  // Silence gives minus infinity and a negative peak gives NaN; with -96 as the first argument,
  // std::max returns -96 for both, keeping the integer conversion defined. A peak of 0.5 is -6.02
  // dB, which gives -66 + 999 = 933, or 33 segments.
  const float decibels = std::max(-96.0f, 20.0f * std::log10(peak));
  return std::clamp(static_cast<std::int32_t>(decibels * 999.0f / 90.0f) + 999, 0, 999);
}

std::int32_t GainToMeterPosition(float gain) {
  if (std::isnan(gain)) return 500;
  if (!(gain > 0)) return 0;
  // Clamped while still a float, because converting an infinite gain to an integer is undefined. A
  // gain of 0.5 gives -250 + 500 = 250, which is segment -7.
  const float position = std::clamp(20.0f * std::log10(gain) * 500.0f / 12.0f, -1.0e6f, 1.0e6f);
  return std::clamp(static_cast<std::int32_t>(position) + 500, 0, 1000);
}

void SetMeterRecords(IMeterRecords* records) { RecordsSlot() = records ? records : &DocumentRecords(); }

void SetMeterClock(TMeterClock clock) { Clock() = std::move(clock); }

// An empty clock function selects the system's millisecond count, so passing one to SetMeterClock
// restores the default.
std::int64_t GetMeterTime() { return Clock() ? Clock()() : NSCorvane::GetMillisecondCount(); }

// ---- CPeakMeterView

CPeakMeterView::CPeakMeterView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                               CSniporaDocument& document, const char* name)
    : CABCView(parent, frame, name),
      fDocument(&document),
      fLastUpdateTime(GetMeterTime()),
      fClipHoldEnd(fLastUpdateTime - 1) {
  SetDrawMode(kSelfDrawingMode);
  const NSCorvane::TPixelSize size = PictureSize("PeakMeterMono", kStandInPeakMeter);
  const NSCorvane::TRect bounds = GetBounds();
  // The picture holds the unlit meter in its left half and the lit one in its right, so the view
  // is half as wide. The caller's frame contributes just its top left corner.
  SetBounds(NSCorvane::TRect(bounds.left, bounds.top, bounds.left + static_cast<float>(size.width / 2),
                             bounds.top + static_cast<float>(size.height)));
  NSCorvane::CIdleManager::GetInstance().Register(this, kMeterRateKind);
}

CPeakMeterView::~CPeakMeterView() {
  try {
    NSCorvane::CIdleManager::GetInstance().Unregister(this);
  } catch (...) {
  }
}

void CPeakMeterView::SetStereo(bool stereo) {
  if (stereo == fStereo) return;
  // Both layouts share the held state, so everything starts from silence, with a hold end already
  // past; otherwise a right peak from an earlier stereo phase could reappear.
  fLeftPosition = fRightPosition = 0;
  fStereo = stereo;
  fLastUpdateTime = GetMeterTime();
  fLeftPeak = fRightPeak = 0;
  fClip = fClipShown = false;
  fClipHoldEnd = fLastUpdateTime - 1;
  Invalidate();
}

void CPeakMeterView::UpdatePositions() {
  // Only a change of the lit segments is drawn again.
  const std::int32_t left = PeakToMeterPosition(fLeftPeak);
  if (PeakSegments(left) != PeakSegments(fLeftPosition)) Invalidate();
  fLeftPosition = left;
  if (fStereo) {
    const std::int32_t right = PeakToMeterPosition(fRightPeak);
    if (PeakSegments(right) != PeakSegments(fRightPosition)) Invalidate();
    fRightPosition = right;
  }
  if (fClip != fClipShown) {
    fClipShown = fClip;
    Invalidate();
  }
  fLastUpdateTime = GetMeterTime();
}

void CPeakMeterView::SetClip(bool clip) {
  // A repeated clip while the light is on does not extend the hold: one first seen at 1000 ms
  // holds until 1500. A false report does not clear fClip either; that is left to the expiry test
  // in OnIdle.
  if (clip == fClip) return;
  if (clip) {
    fClip = true;
    fClipHoldEnd = GetMeterTime() + kClipHoldMs;
  }
  UpdatePositions();
}

void CPeakMeterView::OnIdle() {
  const float left = RecordsSlot()->TakeOutputPeakLeft(*fDocument);
  // Taken in mono too, so the right record is drained and cannot deliver an old peak after a
  // switch to stereo.
  const float right = RecordsSlot()->TakeOutputPeakRight(*fDocument);
  // A NaN record fails this comparison and is ignored. A new peak is stamped with the current
  // time, so the decay below does not charge it for time before it arrived.
  if (left > fLeftPeak) {
    fLeftPeak = left;
    UpdatePositions();
  }
  if (fStereo && right > fRightPeak) {
    fRightPeak = right;
    UpdatePositions();
  }
  SetClip(RecordsSlot()->TakeOutputClipped(*fDocument));
  const std::int64_t now = GetMeterTime();
  if (fLeftPeak >= kPeakFloor || fRightPeak >= kPeakFloor) {
    static const double logDecay = std::log(static_cast<double>(0.98f));
    // The factor is 0.98 per block, raised to a fractional block count, so the fall does not
    // depend on the polling rate: 100 ms leave about a quarter of the peak.
    const auto factor = static_cast<float>(std::exp(BlocksSince(fLastUpdateTime, now) * logDecay));
    fLeftPeak *= factor;
    fRightPeak *= factor;
  }
  if (now > fClipHoldEnd) fClip = false;
  UpdatePositions();
}

void CPeakMeterView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const NSCorvane::TRect bounds = GetBounds();
  const float l = bounds.left, t = bounds.top;
  const float w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  // Here w is both the view's width and the offset of the picture's lit half, so the bounds must
  // stay half as wide as the picture.
  const float half = fStereo ? std::trunc(w / 2) : w;
  const char* picture = fStereo ? "PeakMeterStereo" : "PeakMeterMono";
  DrawMeterPart(context, picture, l, t, fClipShown ? w : 0, 0, w, kClipRows, fClipShown, true);
  auto bar = [&](std::int32_t position, float x, float unlitSource, float litSource) {
    // With 33 segments y is 32: rows 17 to 32 are drawn unlit, the rest lit. At 0 segments the
    // three rows below 197 still come from the lit half.
    const auto y = static_cast<float>(kBarBottom - 5 * PeakSegments(position));
    DrawMeterPart(context, picture, x, t + kClipRows, unlitSource, kClipRows, half, y - kClipRows, false,
                  false);
    DrawMeterPart(context, picture, x, t + y, litSource, y, half, h - y, true, false);
  };
  bar(fLeftPosition, l, 0, w);
  if (fStereo) bar(fRightPosition, l + half, half, half + w);
}

// ---- CCompressorMeterView

CCompressorMeterView::CCompressorMeterView(NSLumShellGlue::CABCView& parent, CSniporaDocument& document,
                                           const char* name)
    : CABCView(parent, NSCorvane::TRect(), name), fDocument(&document), fLastUpdateTime(GetMeterTime()) {
  SetDrawMode(kSelfDrawingMode);
  const NSCorvane::TPixelSize size = PictureSize("CompressorMeter", kStandInCompressorMeter);
  // This picture stacks its halves, unlit above lit, so the view takes half the height.
  SetBounds(NSCorvane::TRect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height / 2)));
  NSCorvane::CIdleManager::GetInstance().Register(this, kMeterRateKind);
}

CCompressorMeterView::~CCompressorMeterView() {
  try {
    NSCorvane::CIdleManager::GetInstance().Unregister(this);
  } catch (...) {
  }
  fDimmedBitmap.reset();
}

void CCompressorMeterView::UpdatePositions(float minGain, float maxGain) {
  // Only a change of the lit segments is drawn again.
  const std::int32_t low = GainToMeterPosition(minGain), high = GainToMeterPosition(maxGain);
  if (GainSegments(low) != GainSegments(fMinPosition) || GainSegments(high) != GainSegments(fMaxPosition))
    Invalidate();
  fMinPosition = low;
  fMaxPosition = high;
  fLastUpdateTime = GetMeterTime();
}

void CCompressorMeterView::OnIdle() {
  const float low = RecordsSlot()->TakeCompressorMinGain(*fDocument);
  const float high = RecordsSlot()->TakeCompressorMaxGain(*fDocument);
  bool changed = false;
  // Both gains start at unity, the maximum moving up from it and the minimum down, so the minimum
  // stays at or below the maximum and the lit part keeps a positive width.
  if (high > fMaxGain) {
    fMaxGain = high;
    changed = true;
  }
  if (low < fMinGain || changed) {
    if (low < fMinGain) fMinGain = low;
    UpdatePositions(fMinGain, fMaxGain);
  }
  if (fMaxGain >= kGainUpperRest || fMinGain <= kGainLowerRest) {
    static const double logDecay = std::log(static_cast<double>(0.995f));
    const double factor = std::exp(BlocksSince(fLastUpdateTime, GetMeterTime()) * logDecay);
    // The distance from unity decays, not the gain itself, so both ends return to the centre. A
    // minimum of 0.5 becomes about 0.65 after 100 ms.
    fMinGain = static_cast<float>((fMinGain - 1.0) * factor + 1.0);
    fMaxGain = static_cast<float>((fMaxGain - 1.0) * factor + 1.0);
  }
  UpdatePositions(fMinGain, fMaxGain);
}

NSLumShell::TResult CCompressorMeterView::SetFrame(const NSLumControls::TFrame& frame) {
  return SetLayoutFrame(*this, frame);
}

NSLumShell::TResult CCompressorMeterView::GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) {
  return AnswerLayoutInfo(*this, outInfo);
}

// Draw chooses between the dimmed picture and the live bar by activation.
void CCompressorMeterView::ActivationChanged(bool) { Invalidate(); }

void CCompressorMeterView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const NSCorvane::TRect bounds = GetBounds();
  const NSCorvane::TPixelSize size = PictureSize("CompressorMeter", kStandInCompressorMeter);
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height / 2);
  const float l = bounds.left, t = bounds.top;
  if (!IsActive()) {
    const NSCorvane::TBitmapID& id = GetSkinBitmapID("CompressorMeter");
    // Made at the first inactive draw that finds a skin picture, then kept for the view's
    // lifetime. If none can be made, the unlit part is drawn instead.
    if (!fDimmedBitmap && GetSkinPictureSize("CompressorMeter").width > 0) {
      if (auto* bitmap = dynamic_cast<NSCorvane::CVRAMBitmap*>(NSCorvane::FetchBitmap(id).get()))
        fDimmedBitmap = NSCorvane::CreateBitmapWithAlpha(*bitmap, 127);
    }
    if (fDimmedBitmap)
      context.DrawImage(*fDimmedBitmap, l, t);
    else
      DrawMeterPart(context, "CompressorMeter", l, t, 0, 0, w, h, false, false);
    return;
  }
  const std::int32_t d1 = GainSegments(fMinPosition), d2 = GainSegments(fMaxPosition);
  // At rest the lit part spans 78 to 88, a 10 pixel centre mark. The extremes -15 and 15 give 3
  // and 163, leaving 3 pixels at each end of a 166 pixel picture.
  const auto x1 = static_cast<float>(5 * d1 + 78), x2 = static_cast<float>(5 * d2 + 88);
  DrawMeterPart(context, "CompressorMeter", l, t, 0, 0, x1, h, false, false);
  DrawMeterPart(context, "CompressorMeter", l + x1, t, x1, h, x2 - x1, h, true, false);
  DrawMeterPart(context, "CompressorMeter", l + x2, t, x2, 0, w - x2, h, false, false);
}

}  // namespace NSSnipora
