// The application's look: the navigator's pictures and grip insets, the
// fourteen icons of the window toolbar, the effect toolbars and the
// preferences pages, and the geometry of the knob filmstrip. One skin exists
// per process, from start-up (before the widget library opens) to the end.
#pragma once

#include "gui/glue/ShellUtilities.h"
#include "gui/graphics/NavigatorSkin.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace NSSniporaSkin {

using NSLumShellUtils::TIconRef;

class CSniporaSkin final : public NSNavigator::INavigatorSkin {
 public:
  static constexpr std::size_t kIconCount = 14;

  CSniporaSkin() = default;
  ~CSniporaSkin() = default;
  CSniporaSkin(const CSniporaSkin&) = delete;
  CSniporaSkin& operator=(const CSniporaSkin&) = delete;

  // The horizontal navigator's pictures; the vertical and two-axis ones are
  // empty, so such a navigator draws no grip images.
  NSCorvane::TBitmapID GetXYGripLeft() const override;
  NSCorvane::TBitmapID GetXYGripRight() const override;
  NSCorvane::TBitmapID GetXYGripTop() const override;
  NSCorvane::TBitmapID GetXYGripBottom() const override;
  NSCorvane::TBitmapID GetXYGripTopLeft() const override;
  NSCorvane::TBitmapID GetXYGripTopRight() const override;
  NSCorvane::TBitmapID GetXYGripBottomLeft() const override;
  NSCorvane::TBitmapID GetXYGripBottomRight() const override;
  NSCorvane::TBitmapID GetVertZoomGripLeft() const override;
  NSCorvane::TBitmapID GetVertZoomGripRight() const override;
  NSCorvane::TBitmapID GetVertZoomGripTop() const override;
  NSCorvane::TBitmapID GetVertZoomGripBottom() const override;
  NSCorvane::TBitmapID GetVertZoomGripTopLeft() const override;
  NSCorvane::TBitmapID GetVertZoomGripTopRight() const override;
  NSCorvane::TBitmapID GetVertZoomGripBottomLeft() const override;
  NSCorvane::TBitmapID GetVertZoomGripBottomRight() const override;
  NSCorvane::TBitmapID GetHorizZoomGripLeft() const override;
  NSCorvane::TBitmapID GetHorizZoomGripRight() const override;
  NSCorvane::TBitmapID GetHorizZoomGripTop() const override;
  NSCorvane::TBitmapID GetHorizZoomGripBottom() const override;
  NSCorvane::TBitmapID GetHorizZoomGripTopLeft() const override;
  NSCorvane::TBitmapID GetHorizZoomGripTopRight() const override;
  NSCorvane::TBitmapID GetHorizZoomGripBottomLeft() const override;
  NSCorvane::TBitmapID GetHorizZoomGripBottomRight() const override;
  NSCorvane::TBitmapID GetCurtainsFill() const override;
  NSCorvane::TBitmapID GetCurtainsEdge() const override;
  NSCorvane::TBitmapID GetShadowLeft() const override;
  NSCorvane::TBitmapID GetShadowLeftTop() const override;
  NSCorvane::TBitmapID GetShadowTop() const override;
  // Orientations 0, 1 and 2; any other the empty rectangle.
  NSCorvane::TRect GetGripBorderInsets(std::int32_t orientation) const override;
  NSCorvane::TRect GetFrameInsets(std::int32_t orientation) const override;
  NSCorvane::TRect GetGripMinimumInsets(std::int32_t orientation) const override;
  NSCorvane::TRect GetHandleInsets(std::int32_t orientation) const override;

  // The icon of the slot, made from its PNG resource on the first call (a
  // template image when asked) and the same object afterwards. A failed
  // fetch leaves the slot empty, so that the next call tries again.
  TIconRef GetCachedToolbarImage(std::size_t slot, const char* name, bool isTemplate);

 private:
  std::array<TIconRef, kIconCount> fIcons;
};

void CreateSkin();
// XIllegalCallSequence when there is none.
CSniporaSkin& GetSkin();
void DestroySkin() noexcept;
bool HasSkin() noexcept;
// A toolbar item's icon, or null without a skin or when its picture cannot be
// made: the item then shows its text, so that its window still opens.
TIconRef GetToolbarIconIfAny(TIconRef (*getter)()) noexcept;

TIconRef GetEditArrowToolbarIcon();
TIconRef GetEditHideToolbarIcon();
TIconRef GetEditLockToolbarIcon();
TIconRef GetEditPenToolbarIcon();
TIconRef GetEffectOnIcon();  // template
TIconRef GetPreviewPlayToolbarIcon();
TIconRef GetSilenceSelectedToolbarIcon();
TIconRef GetPlayCurrentToolbarIcon();   // template
TIconRef GetPlayLoopToolbarIcon();      // template
TIconRef GetPlayNextToolbarIcon();      // template
TIconRef GetPlayPreviousToolbarIcon();  // template
TIconRef GetPlayStopToolbarIcon();      // template
TIconRef GetGeneralPageToolbarIcon();
TIconRef GetAudioPageToolbarIcon();

// The "EffectKnob" filmstrip: 64 frames stacked, each but the last followed
// by a one-pixel gap. Frame indices are held to 0..63 and the pitch to at
// least one pixel, whatever the strip's height.
std::int32_t GetKnobFrameCount();
NSCorvane::TRect GetKnobFrameRect(std::int32_t frame);

}  // namespace NSSniporaSkin
