// Drags that a view follows from its press to the release without answering
// the shell's capture calls itself: the view is a mouse tracker (and, when the
// drag scrolls its content at the edges, auto-scrollable) and starts one of
// the three trackings below; the shell then routes the events to the capture
// object and deletes it when the capture ends.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "platform/lumshell/LumShell.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace NSMouseCaptureUtils {

inline constexpr std::int32_t kTrackingCancelled = 92;  // cancel key, or the capture went while active
inline constexpr std::int32_t kTrackingReleased = 93;   // the primary button was released

inline constexpr std::int32_t kAutoScrollHorizontal = 982;
inline constexpr std::int32_t kAutoScrollVertical = 983;
inline constexpr std::int32_t kAutoScrollBoth = 984;

class CMouseTrackingCapture;
class CAutoScrollMouseCaptureAdapter;

// A tracker that goes while its drag is followed detaches from the capture,
// which then does nothing more until the shell deletes it.
class IMouseTracker {
 public:
  virtual ~IMouseTracker();
  virtual void MouseMoved(const NSCorvane::TPoint& position) = 0;
  virtual void ModifiersChanged(std::uint32_t modifiers) = 0;
  // True with the cursor to show (null for the shell's own).
  virtual bool GetTrackingCursor(const NSCorvane::TPoint& lastPosition,
                                 const NSCorvane::TPoint& eventPosition, NSLumShell::ICursor** outCursor) = 0;
  // True: the wheel event's position is delivered as a move and the event handled.
  virtual bool WantsMoveForEvent(const NSLumShell::TWheelEvent& event) = 0;
  virtual bool KeyDown(const NSLumShell::TKeyEvent& event) = 0;
  virtual void TrackingEnded(std::int32_t reason) = 0;

 protected:
  IMouseTracker() = default;
  IMouseTracker(const IMouseTracker&) = delete;
  IMouseTracker& operator=(const IMouseTracker&) = delete;

 private:
  friend class CMouseTrackingCapture;
  CMouseTrackingCapture* fCapture = nullptr;
};

class IAutoScrollable {
 public:
  virtual ~IAutoScrollable();
  // Outside this rectangle (less a margin of 4 pixels) the content scrolls.
  virtual NSCorvane::TRect GetAutoScrollRect(const NSCorvane::TPoint& position) = 0;
  // dx and dy are -1, 0 or +1; true when something scrolled.
  virtual bool AutoScroll(std::int32_t dx, std::int32_t dy) = 0;

 protected:
  IAutoScrollable() = default;
  IAutoScrollable(const IAutoScrollable&) = delete;
  IAutoScrollable& operator=(const IAutoScrollable&) = delete;

 private:
  friend class CAutoScrollMouseCaptureAdapter;
  CAutoScrollMouseCaptureAdapter* fAdapter = nullptr;
};

// Both capture classes live in the shell's heap: the shell deletes them.
class CShellAllocated {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;
};

class CMouseTrackingCapture final : public NSLumShell::IMouseCapture, public CShellAllocated {
 public:
  // coalesce: moves are stored and delivered from the idle manager (rate 21),
  // at most one per tick and always the newest. endOnDoubleClick: the
  // capture was started by a double click.
  CMouseTrackingCapture(IMouseTracker& tracker, bool coalesce, bool endOnDoubleClick);
  ~CMouseTrackingCapture() override;
  CMouseTrackingCapture(const CMouseTrackingCapture&) = delete;
  CMouseTrackingCapture& operator=(const CMouseTrackingCapture&) = delete;

  NSLumShell::TResult OnMouseDown(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseUp(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseDragged(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnCaptureLost(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override;
  NSLumShell::TResult OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) override;
  NSLumShell::ICursor* GetCursor(const NSLumShell::TMouseEvent& event,
                                 NSLumShell::TResult* outResult) override;

  bool IsActive() const noexcept { return fActive; }
  bool IsCoalescing() const noexcept { return fCoalesce; }
  bool IsEndingOnDoubleClick() const noexcept { return fEndOnDoubleClick; }
  // The idle step of a coalescing capture: delivers a pending move.
  void DeliverPendingMove();

 private:
  friend class IMouseTracker;
  void Flush();
  void EndTracking(std::int32_t reason);
  void DetachTracker() noexcept;

  IMouseTracker* fTracker;
  bool fCoalesce;
  bool fEndOnDoubleClick;
  bool fActive = true;
  bool fMovePending = false;
  NSCorvane::TPoint fLastPosition{};
  std::unique_ptr<NSCorvane::CIdleClient<CMouseTrackingCapture>> fIdleClient;
};

class CAutoScrollMouseCaptureAdapter final : public NSLumShell::IMouseCapture, public CShellAllocated {
 public:
  static constexpr std::int64_t kScrollIntervalMs = 60;
  static constexpr float kEdgeMargin = 4.0f;

  // Takes the capture over.
  CAutoScrollMouseCaptureAdapter(std::unique_ptr<CMouseTrackingCapture>&& capture,
                                 IAutoScrollable& scrollable, std::int32_t axisMode);
  ~CAutoScrollMouseCaptureAdapter() override;
  CAutoScrollMouseCaptureAdapter(const CAutoScrollMouseCaptureAdapter&) = delete;
  CAutoScrollMouseCaptureAdapter& operator=(const CAutoScrollMouseCaptureAdapter&) = delete;

  NSLumShell::TResult OnMouseDown(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseUp(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseDragged(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnCaptureLost(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override;
  NSLumShell::TResult OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) override;
  NSLumShell::ICursor* GetCursor(const NSLumShell::TMouseEvent& event,
                                 NSLumShell::TResult* outResult) override;

  // The idle step (rate 22) at the millisecond tick `now`.
  void AutoScrollStepAt(std::int64_t now);

 private:
  friend class IAutoScrollable;
  void AutoScrollStep();

  std::unique_ptr<CMouseTrackingCapture> fCapture;
  IAutoScrollable* fScrollable;
  std::int32_t fAxisMode;
  std::int64_t fLastScrollTime;
  NSLumShell::TMouseEvent fLastDragEvent{};
  bool fDragSeen = false;
  std::unique_ptr<NSCorvane::CIdleClient<CAutoScrollMouseCaptureAdapter>> fIdleClient;
};

// The direction of one auto-scroll step for the pointer and the rectangle:
// -1, 0 or +1 on each axis the mode scrolls.
void GetAutoScrollDirection(const NSCorvane::TPoint& position, const NSCorvane::TRect& rect,
                            std::int32_t axisMode, std::int32_t& outDx, std::int32_t& outDy) noexcept;

// Hands the capture to the shell; a refusal deletes it and raises.
void InstallMouseCapture(NSLumShell::IMouseCapture* capture, NSLumShell::IWindow* window,
                         NSLumShell::IView* view);
// Coalesced moves, ended by the release of the press.
void BeginClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view);
// The same for a drag that starts on a double click.
void BeginDoubleClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view);
// Moves at once, and the content scrolls while the pointer rests past the edges.
void BeginAutoScrollTracking(IMouseTracker& tracker, IAutoScrollable& scrollable, std::int32_t axisMode,
                             NSLumShell::IWindow* window, NSLumShell::IView* view);

}  // namespace NSMouseCaptureUtils
