// The 30-pixel column left of the waveform detail view that labels the
// waveform's level in decibels, one scale per lane; the waveform display
// group keeps it aligned with the detail view's waveform rectangle.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "gui/glue/ViewGlue.h"

namespace NSSnipora {

class CVerticalWaveformRulerView final : public NSLumShellGlue::CABCView, public ILayoutableView {
 public:
  CVerticalWaveformRulerView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                             const NSCorvane::TRect& waveformRect, bool twoLanes, const char* name,
                             double verticalZoom);

  void SetTwoLanes(bool twoLanes);
  void SetVerticalZoom(double zoom);
  void SetWaveformRect(const NSCorvane::TRect& rect);
  bool HasTwoLanes() const { return fTwoLanes; }
  double GetVerticalZoom() const { return fVerticalZoom; }
  const NSCorvane::TRect& GetWaveformRect() const { return fWaveformRect; }

  void Draw(NSLumShell::IDrawTools* tools) override;
  void Moved(std::int32_t dx, std::int32_t dy) override;
  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }

 private:
  NSCorvane::TRect fWaveformRect;
  double fVerticalZoom;
  bool fTwoLanes;
};

}  // namespace NSSnipora
