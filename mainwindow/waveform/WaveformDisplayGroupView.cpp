#include "mainwindow/waveform/WaveformDisplayGroupView.h"

#include <algorithm>
#include <vector>

#include "gui/graphics/DrawContext.h"

namespace NSSnipora {
namespace {

using NSCorvane::TRGBAColor;

constexpr TRGBAColor kBackground{0x1E, 0x24, 0x2B, 0xFF};
constexpr TRGBAColor kOutsideLoop{0x14, 0x18, 0x1C, 0xFF};
constexpr TRGBAColor kWave{0x6F, 0xC3, 0x8B, 0xFF};
constexpr TRGBAColor kCentre{0x3A, 0x44, 0x4E, 0xFF};
constexpr TRGBAColor kSlice{0xE8, 0xB0, 0x4A, 0xFF};
constexpr TRGBAColor kDivider{0x0A, 0x0C, 0x0E, 0xFF};

std::int32_t ToPixel(float value) { return static_cast<std::int32_t>(value); }

}  // namespace

CWaveformDisplayGroupView::CWaveformDisplayGroupView(NSLumShellGlue::CABCView& parent,
                                                     const NSCorvane::TRect& frame,
                                                     CSniporaDocument& document, const char* name)
    : CABCView(parent, frame, name), fDocument(document) {
  // Keys of the editor go here.
  SetViewFlags(GetViewFlags() | 2);
  fDocument.AddListener(this);
}

CWaveformDisplayGroupView::~CWaveformDisplayGroupView() { fDocument.RemoveListener(this); }

void CWaveformDisplayGroupView::SetFrame(const NSCorvane::TRect& frame) {
  if (MoveAndResize(frame) != 0) Invalidate();
}

void CWaveformDisplayGroupView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const NSCorvane::TRect bounds = GetBounds();
  context.FillRect(bounds, kBackground);
  const CABCWaveSample& sample = fDocument.GetWaveSample();
  const std::int32_t frames = sample.GetFrameCount();
  const std::int32_t width = ToPixel(bounds.right - bounds.left);
  if (frames <= 0 || width <= 0) return;

  const auto xOfFrame = [&](std::int64_t frame) {
    return ToPixel(bounds.left) + static_cast<std::int32_t>(frame * width / frames);
  };
  // The parts outside the loop range are darker.
  const std::int32_t loopLeft = xOfFrame(fDocument.GetLoopStart());
  const std::int32_t loopRight = xOfFrame(fDocument.GetLoopEnd());
  context.FillRect(NSCorvane::TRect(bounds.left, bounds.top, static_cast<float>(loopLeft), bounds.bottom),
                   kOutsideLoop);
  context.FillRect(NSCorvane::TRect(static_cast<float>(loopRight), bounds.top, bounds.right, bounds.bottom),
                   kOutsideLoop);

  const int channels = sample.IsStereo() ? 2 : 1;
  const float bandHeight = (bounds.bottom - bounds.top) / static_cast<float>(channels);
  std::vector<std::int16_t> column;
  for (int channel = 0; channel < channels; ++channel) {
    const float top = bounds.top + bandHeight * static_cast<float>(channel);
    const float middle = top + bandHeight / 2.0f;
    const float scale = (bandHeight / 2.0f - 2.0f) / 32768.0f;
    context.DrawLine(kCentre, 1.0f, ToPixel(bounds.left), ToPixel(middle), ToPixel(bounds.right),
                     ToPixel(middle));
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t first = static_cast<std::int32_t>(std::int64_t{x} * frames / width);
      const std::int32_t last = static_cast<std::int32_t>(std::int64_t{x + 1} * frames / width);
      const std::int32_t count = std::max(1, last - first);
      if (first >= frames) break;
      column.resize(static_cast<std::size_t>(std::min(count, frames - first)));
      sample.Get16BitFrames(first, static_cast<std::int32_t>(column.size()), column.data(), channel);
      const auto [low, high] = std::minmax_element(column.begin(), column.end());
      const std::int32_t px = ToPixel(bounds.left) + x;
      context.DrawLine(kWave, 1.0f, px, ToPixel(middle - static_cast<float>(*high) * scale), px,
                       ToPixel(middle - static_cast<float>(*low) * scale) + 1);
    }
    if (channel > 0)
      context.DrawLine(kDivider, 1.0f, ToPixel(bounds.left), ToPixel(top), ToPixel(bounds.right),
                       ToPixel(top));
  }
  // The slices that play.
  const CSliceSequence& slices = fDocument.GetSliceSequence();
  for (auto slice = slices.Begin(); slice != slices.End(); ++slice) {
    if (slice->IsHidden() || !slices.IsSliceActive(*slice)) continue;
    const std::int32_t x = xOfFrame(slice->GetPosition());
    context.DrawLine(kSlice, 1.0f, x, ToPixel(bounds.top), x, ToPixel(bounds.bottom));
  }
}

}  // namespace NSSnipora
