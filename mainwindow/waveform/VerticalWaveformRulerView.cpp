/*
 * Paints a level ruler whose vertical extent comes from a stored waveform rectangle and not from
 * the view's own bounds. The setters store a value and ask for a repaint when it really changed,
 * and Draw turns rectangle, lane count and zoom into one call of the shared ruler drawing.
 */
#include "mainwindow/waveform/VerticalWaveformRulerView.h"

#include "gui/graphics/DrawContext.h"
#include "mainwindow/waveform/WaveformDrawing.h"

namespace NSSnipora {

CVerticalWaveformRulerView::CVerticalWaveformRulerView(NSLumShellGlue::CABCView& parent,
                                                       const NSCorvane::TRect& frame,
                                                       const NSCorvane::TRect& waveformRect, bool twoLanes,
                                                       const char* name, double verticalZoom)
    : CABCView(parent, frame, name),
      fWaveformRect(waveformRect),
      fVerticalZoom(verticalZoom),
      fTwoLanes(twoLanes) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
}

void CVerticalWaveformRulerView::SetTwoLanes(bool twoLanes) {
  if (twoLanes == fTwoLanes) return;
  fTwoLanes = twoLanes;
  Invalidate();
}

void CVerticalWaveformRulerView::SetVerticalZoom(double zoom) {
  if (zoom == fVerticalZoom) return;
  fVerticalZoom = zoom;
  Invalidate();
}

void CVerticalWaveformRulerView::SetWaveformRect(const NSCorvane::TRect& rect) {
  if (rect == fWaveformRect) return;
  fWaveformRect = rect;
  Invalidate();
}

void CVerticalWaveformRulerView::SetFrame(const NSCorvane::TRect& frame) {
  if (frame != GetBounds()) SetBounds(frame);
}

// The stored rectangle uses the same coordinates as the bounds, so it has to travel by the same
// offset or the scale would slip against the waveform.
void CVerticalWaveformRulerView::Moved(std::int32_t dx, std::int32_t dy) {
  fWaveformRect.Offset(static_cast<float>(dx), static_cast<float>(dy));
}

void CVerticalWaveformRulerView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  NSCorvane::TRect scale = GetBounds();
  // Left and right stay those of the view. With bounds from 0 to 200 and a waveform from 20 to
  // 190, the scale runs from 20 to 190.
  scale.top = fWaveformRect.top;
  scale.bottom = fWaveformRect.bottom;
  DrawLevelRuler(context, scale, fTwoLanes ? kChannelsStereo : kChannelsMono, kStereoSplit, IsActive(),
                 fVerticalZoom);
}

}  // namespace NSSnipora
