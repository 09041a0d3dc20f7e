// Drags that a view follows until the button is released: a view implements
// IMouseTracker (and IAutoScrollable for drags that scroll its content when
// the pointer leaves an area) and starts one of the trackings below; the
// shell routes the drag's events to the capture, which calls the view. The
// shared mouse-capture utilities replace this file when they land.
#pragma once

#include <cstdint>

#include "foundation/corvane/Geometry.h"
#include "platform/lumshell/LumShell.h"

namespace NSMouseCaptureUtils {

inline constexpr std::int32_t kTrackingCancelled = 92;
inline constexpr std::int32_t kTrackingButtonReleased = 93;
inline constexpr std::int32_t kAutoScrollHorizontal = 982;
inline constexpr std::int32_t kAutoScrollVertical = 983;
inline constexpr std::int32_t kAutoScrollBoth = 984;

class IMouseTracker {
 public:
  virtual ~IMouseTracker() = default;
  virtual void MouseMoved(const NSCorvane::TPoint& position) = 0;
  virtual void ModifiersChanged(std::uint32_t modifiers) = 0;
  // A cursor answered belongs to the shell.
  virtual bool GetTrackingCursor(const NSCorvane::TPoint& lastPosition,
                                 const NSCorvane::TPoint& eventPosition, NSLumShell::ICursor*& outCursor) = 0;
  virtual bool WantsMoveForEvent(const NSLumShell::TWheelEvent& event) = 0;
  virtual bool KeyDown(const NSLumShell::TKeyEvent& event) = 0;
  virtual void TrackingEnded(std::int32_t reason) = 0;
};

class IAutoScrollable {
 public:
  virtual ~IAutoScrollable() = default;
  virtual NSCorvane::TRect GetAutoScrollRect(const NSCorvane::TPoint& position) = 0;
  // dx, dy each -1, 0 or 1; true when something scrolled.
  virtual bool AutoScroll(std::int32_t dx, std::int32_t dy) = 0;
};

// Moves coalesced to one per idle tick; ends on the release of a single click.
void BeginClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view);
// The same, ending on the release of a double click.
void BeginDoubleClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view);
// Moves delivered at once; while the pointer rests within 4 pixels of the
// scroll rectangle's edge or beyond it, the content scrolls every 60 ms.
void BeginAutoScrollTracking(IMouseTracker& tracker, IAutoScrollable& scrollable, std::int32_t axisMode,
                             NSLumShell::IWindow* window, NSLumShell::IView* view);

// A tracker that goes away during its drag: the drag ends without calling it.
void ForgetTracker(IMouseTracker& tracker) noexcept;

}  // namespace NSMouseCaptureUtils
