/*
 * Turns the shell's mouse-capture events into calls on a view's IMouseTracker until the drag ends.
 * A Begin function builds a capture in shell memory and hands it to the shell; drags then reach
 * the tracker at once or, when coalesced, through an idle client that delivers the latest
 * position. Auto-scroll drags wrap that capture in an adapter which also scrolls at a fixed pace
 * and replays the last drag. A list of live captures lets ForgetTracker cut off a tracker that
 * goes away.
 */
#include "mainwindow/waveform/MouseCaptureStandIn.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "foundation/corvane/Time.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"

namespace NSMouseCaptureUtils {
namespace {

using NSLumShell::TResult;

NSCorvane::TPoint PositionOf(const NSLumShell::TMouseEvent& event) {
  return NSCorvane::TPoint(static_cast<float>(event.x), static_cast<float>(event.y));
}

// Keeps exceptions from crossing into the shell: whatever the call throws comes back as a result
// code. Steps after the throwing one are skipped, so the order inside a lambda decides what state
// a failure leaves.
template <class TCall>
TResult Guarded(TCall call) noexcept {
  try {
    call();
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

class CMouseTrackingCapture;
// Holds non-owning pointers: the constructor adds a capture and the destructor removes it.
std::vector<CMouseTrackingCapture*>& LiveCaptures() {
  static std::vector<CMouseTrackingCapture*> captures;
  return captures;
}

class CMouseTrackingCapture : public NSLumShell::IMouseCapture {
 public:
  CMouseTrackingCapture(IMouseTracker& tracker, bool coalesce, std::int32_t endClickCount)
      : fTracker(tracker), fCoalesce(coalesce), fEndClickCount(endClickCount) {
    LiveCaptures().push_back(this);
    if (fCoalesce)
      fIdle = std::make_unique<NSCorvane::CIdleClient<CMouseTrackingCapture>>(
          21, this, &CMouseTrackingCapture::Flush, false);
  }
  // Leaving the list comes first, so a ForgetTracker called from within TrackingEnded no longer
  // finds this half-destroyed object. A capture destroyed while still active reports a cancel to
  // its tracker.
  ~CMouseTrackingCapture() override {
    std::erase(LiveCaptures(), this);
    if (fActive) EndTracking(kTrackingCancelled);
    fIdle.reset();
  }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

  TResult OnMouseDown(const NSLumShell::TMouseEvent&) override { return NSLumShell::kOK; }
  TResult OnMouseUp(const NSLumShell::TMouseEvent& event) override {
    return Guarded([&] {
      Flush();
      // With fEndClickCount 2, a release with clickCount 1 leaves the tracking running.
      if (!fActive || event.button != 0 || event.clickCount != fEndClickCount) return;
      NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().EndMouseCapture(event));
      EndTracking(kTrackingButtonReleased);
      NSLumShellUtils::UpdateCursor();
    });
  }
  TResult OnMouseDragged(const NSLumShell::TMouseEvent& event) override {
    return Guarded([&] {
      fLast = PositionOf(event);
      if (fCoalesce)
        fPending = true;
      else if (fActive)
        fTracker.MouseMoved(fLast);
    });
  }
  // Losing the capture does not end the tracking here: the tracker gets only the pending move, and
  // TrackingEnded is left to a later event or the destructor.
  TResult OnCaptureLost(std::int32_t, std::int32_t) override {
    return Guarded([&] { Flush(); });
  }
  TResult OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override {
    if (outHandled) *outHandled = 0;
    return Guarded([&] {
      Flush();
      if (fActive && fTracker.WantsMoveForEvent(event)) {
        fTracker.MouseMoved(NSCorvane::TPoint(static_cast<float>(event.x), static_cast<float>(event.y)));
        if (outHandled) *outHandled = 1;
      }
    });
  }
  TResult OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) override {
    if (outStatus) *outStatus = NSLumShell::kKeyNotConsumed;
    return Guarded([&] {
      Flush();
      if (!fActive) return;
      if (NSLumShellUtils::IsCancelKeyEvent(event)) {
        NSLumShellUtils::CheckLumShellResult(
            NSLumShellUtils::GetLumShell().EndMouseCapture(NSLumShell::TMouseEvent{}));
        // Cleared before the call, so the destructor does not report the end a second time.
        fActive = false;
        fTracker.TrackingEnded(kTrackingCancelled);
        if (outStatus) *outStatus = NSLumShell::kKeyConsumed;
      } else if (fTracker.KeyDown(event) && outStatus) {
        *outStatus = NSLumShell::kKeyConsumed;
      }
    });
  }
  NSLumShell::ICursor* GetCursor(const NSLumShell::TMouseEvent& event, TResult* outResult) override {
    NSLumShell::ICursor* cursor = nullptr;
    const TResult result = Guarded([&] {
      if (fActive) fTracker.GetTrackingCursor(fLast, PositionOf(event), cursor);
    });
    if (outResult) *outResult = result;
    return cursor;
  }

  bool Serves(const IMouseTracker& tracker) const noexcept { return fActive && &fTracker == &tracker; }
  void Forget() noexcept { fActive = false; }

  // Three drags at x 10, 12 and 15 between two ticks give one MouseMoved at 15. fPending is
  // cleared before the call, so a tracker that throws or re-enters does not get the same move
  // twice.
  void Flush() {
    if (fActive && fCoalesce && fPending) {
      fPending = false;
      fTracker.MouseMoved(fLast);
    }
  }

 private:
  void EndTracking(std::int32_t reason) {
    // A cancel drops the pending move; other endings deliver it first.
    if (reason != kTrackingCancelled) Flush();
    fActive = false;
    fTracker.TrackingEnded(reason);
  }

  IMouseTracker& fTracker;
  bool fCoalesce;
  std::int32_t fEndClickCount;
  bool fActive = true;
  bool fPending = false;
  NSCorvane::TPoint fLast;
  std::unique_ptr<NSCorvane::CIdleClient<CMouseTrackingCapture>> fIdle;
};

// Owns the wrapped capture and forwards the shell's events to it, keeping the last drag for Step.
class CAutoScrollMouseCaptureAdapter : public NSLumShell::IMouseCapture {
 public:
  // Starting 60 ms in the past lets the first idle step scroll without a wait.
  CAutoScrollMouseCaptureAdapter(CMouseTrackingCapture* wrapped, IAutoScrollable& scrollable,
                                 std::int32_t axisMode)
      : fWrapped(wrapped),
        fScrollable(scrollable),
        fAxisMode(axisMode),
        fLastScrollMs(NSCorvane::GetMillisecondCount() - 60) {
    fIdle = std::make_unique<NSCorvane::CIdleClient<CAutoScrollMouseCaptureAdapter>>(
        22, this, &CAutoScrollMouseCaptureAdapter::Step, false);
  }
  ~CAutoScrollMouseCaptureAdapter() override {
    // The idle client goes first, since Step uses fWrapped.
    fIdle.reset();
    delete fWrapped;
  }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

  TResult OnMouseDown(const NSLumShell::TMouseEvent& event) override { return fWrapped->OnMouseDown(event); }
  TResult OnMouseUp(const NSLumShell::TMouseEvent& event) override { return fWrapped->OnMouseUp(event); }
  TResult OnMouseDragged(const NSLumShell::TMouseEvent& event) override {
    fLastDrag = event;
    fDragSeen = true;
    return fWrapped->OnMouseDragged(event);
  }
  TResult OnCaptureLost(std::int32_t x, std::int32_t y) override { return fWrapped->OnCaptureLost(x, y); }
  TResult OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override {
    return fWrapped->OnMouseWheel(event, outHandled);
  }
  TResult OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) override {
    return fWrapped->OnKeyDown(event, outStatus);
  }
  NSLumShell::ICursor* GetCursor(const NSLumShell::TMouseEvent& event, TResult* outResult) override {
    return fWrapped->GetCursor(event, outResult);
  }

 private:
  void Step() {
    try {
      if (!fDragSeen) return;
      const std::int64_t now = NSCorvane::GetMillisecondCount();
      // Idle calls can come faster than the scroll rate; those within 60 ms of the last accepted
      // step do nothing.
      if (now < fLastScrollMs + 60) return;
      fLastScrollMs = now;
      const NSCorvane::TPoint p = PositionOf(fLastDrag);
      const NSCorvane::TRect r = fScrollable.GetAutoScrollRect(p);
      std::int32_t dx = 0, dy = 0;
      // For a rectangle from 0 to 200, x 3 gives -1, x 197 gives 1, and 4 to 196 gives 0. An axis
      // the mode leaves out stays 0.
      if (fAxisMode != kAutoScrollVertical) dx = p.x < r.left + 4 ? -1 : p.x > r.right - 4 ? 1 : 0;
      if (fAxisMode != kAutoScrollHorizontal) dy = p.y < r.top + 4 ? -1 : p.y > r.bottom - 4 ? 1 : 0;
      // The pointer has not moved but the content has, so the last drag is sent again to let the
      // tracker take the new scroll position into account.
      if ((dx != 0 || dy != 0) && fScrollable.AutoScroll(dx, dy)) fWrapped->OnMouseDragged(fLastDrag);
    } catch (...) {
      // A failed scroll step leaves the drag as it is.
    }
  }

  CMouseTrackingCapture* fWrapped;
  IAutoScrollable& fScrollable;
  std::int32_t fAxisMode;
  std::int64_t fLastScrollMs;
  NSLumShell::TMouseEvent fLastDrag{};
  bool fDragSeen = false;
  std::unique_ptr<NSCorvane::CIdleClient<CAutoScrollMouseCaptureAdapter>> fIdle;
};

void InstallMouseCapture(NSLumShell::IMouseCapture* capture, NSLumShell::IWindow* window,
                         NSLumShell::IView* view) {
  const TResult result = NSLumShellUtils::GetLumShell().BeginMouseCapture(capture, window, view);
  if (result != NSLumShell::kOK) {
    // A refused capture is destroyed here, which sends its tracker kTrackingCancelled before the
    // error is thrown.
    delete capture;
    NSLumShellUtils::ThrowLumShellError(result);
  }
}

// Construction happens in shell memory to match the classes' operator delete; a throwing
// constructor gives the memory back before the exception goes on.
template <class T, class... TArgs>
T* NewShellObject(TArgs&&... args) {
  void* memory = LumShell_New(sizeof(T));
  if (memory == nullptr) throw std::bad_alloc();
  try {
    return new (memory) T(std::forward<TArgs>(args)...);
  } catch (...) {
    LumShell_Delete(memory);
    throw;
  }
}

}  // namespace

void ForgetTracker(IMouseTracker& tracker) noexcept {
  for (CMouseTrackingCapture* capture : LiveCaptures()) {
    if (!capture->Serves(tracker)) continue;
    // Clearing fActive before the shell call keeps later events and the destructor from reaching
    // the tracker.
    capture->Forget();
    if (NSLumShellUtils::IsLumShellOpen())
      NSLumShellUtils::GetLumShell().EndMouseCapture(NSLumShell::TMouseEvent{});
  }
}

void BeginClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view) {
  InstallMouseCapture(NewShellObject<CMouseTrackingCapture>(tracker, true, 1), window, view);
}

void BeginDoubleClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view) {
  InstallMouseCapture(NewShellObject<CMouseTrackingCapture>(tracker, true, 2), window, view);
}

void BeginAutoScrollTracking(IMouseTracker& tracker, IAutoScrollable& scrollable, std::int32_t axisMode,
                             NSLumShell::IWindow* window, NSLumShell::IView* view) {
  auto* wrapped = NewShellObject<CMouseTrackingCapture>(tracker, false, 1);
  NSLumShell::IMouseCapture* adapter = nullptr;
  // Until the adapter exists, wrapped has no other owner; afterwards the adapter's destructor
  // deletes it, also when InstallMouseCapture fails.
  try {
    adapter = NewShellObject<CAutoScrollMouseCaptureAdapter>(wrapped, scrollable, axisMode);
  } catch (...) {
    delete wrapped;
    throw;
  }
  InstallMouseCapture(adapter, window, view);
}

}  // namespace NSMouseCaptureUtils
