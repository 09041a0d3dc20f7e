/*
 * Passes the shell's mouse, wheel and key calls during a drag on to a tracker. A start function
 * allocates a capture and hands it to the shell; events then reach CMouseTrackingCapture directly,
 * or through the adapter, which adds timed scrolling at the edges. Tracker and capture point at
 * each other, as do scrollable and adapter, and the one that goes first clears the other's
 * pointer. fActive holds from construction until EndTracking or DetachTracker and is tested before
 * the tracker is called.
 */
#include "gui/glue/MouseCapture.h"

#include "foundation/corvane/Time.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WindowGlue.h"

namespace NSMouseCaptureUtils {

using NSLumShell::TResult;

namespace {

constexpr std::uint32_t kCoalescedMoveRate = 21;
constexpr std::uint32_t kAutoScrollRate = 22;

NSCorvane::TPoint PositionOf(std::int32_t x, std::int32_t y) noexcept {
  return NSCorvane::TPoint{static_cast<float>(x), static_cast<float>(y)};
}

// Mouse-capture calls carry user input: a failure is shown, the shell hears
// success.
template <class TCall>
TResult Handled(TCall&& call) noexcept {
  return NSLumShellGlue::Responded(std::forward<TCall>(call));
}

}  // namespace

// The derived tracker is already destroyed here, so the capture is only detached and sends no
// TrackingEnded, which would be a pure virtual call.
IMouseTracker::~IMouseTracker() {
  if (fCapture != nullptr) fCapture->DetachTracker();
}

IAutoScrollable::~IAutoScrollable() {
  if (fAdapter != nullptr) fAdapter->fScrollable = nullptr;
}

void* CShellAllocated::operator new(std::size_t size) {
  void* memory = LumShell_New(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void CShellAllocated::operator delete(void* memory) noexcept { LumShell_Delete(memory); }

// ---- CMouseTrackingCapture

CMouseTrackingCapture::CMouseTrackingCapture(IMouseTracker& tracker, bool coalesce, bool endOnDoubleClick)
    : fTracker(&tracker), fCoalesce(coalesce), fEndOnDoubleClick(endOnDoubleClick) {
  if (fCoalesce)
    fIdleClient = std::make_unique<NSCorvane::CIdleClient<CMouseTrackingCapture>>(
        kCoalescedMoveRate, this, &CMouseTrackingCapture::DeliverPendingMove, false);
  // Set last: if creating the idle client throws, the destructor does not run, and the tracker
  // would keep a pointer to freed memory.
  tracker.fCapture = this;
}

// A capture deleted in mid-drag still reports kTrackingCancelled and drops its pending move. An
// exception leaving a destructor would end the program, so it stops here. TrackingEnded may
// destroy the tracker, which nulls fTracker, hence the later test.
CMouseTrackingCapture::~CMouseTrackingCapture() {
  if (fActive) {
    try {
      EndTracking(kTrackingCancelled);
    } catch (...) {
    }
  }
  fIdleClient.reset();
  if (fTracker != nullptr) fTracker->fCapture = nullptr;
}

void CMouseTrackingCapture::DetachTracker() noexcept {
  fTracker = nullptr;
  fActive = false;
  fMovePending = false;
  fIdleClient.reset();
}

// Release, modifier, wheel and key handling call this first, so the tracker sees the stored move
// before the event that followed it. The flag falls before the call, so a nested Flush or a
// throwing MouseMoved cannot deliver the same move twice.
void CMouseTrackingCapture::Flush() {
  if (fActive && fCoalesce && fMovePending) {
    fMovePending = false;
    fTracker->MouseMoved(fLastPosition);
  }
}

// The move comes from the idle manager but is the user's: a failure is shown.
void CMouseTrackingCapture::DeliverPendingMove() {
  Handled([&] { Flush(); });
}

// The state is cleared before TrackingEnded, so a nested end returns at the first test. Flush may
// have destroyed the tracker, hence the null test.
void CMouseTrackingCapture::EndTracking(std::int32_t reason) {
  if (!fActive) return;
  if (reason != kTrackingCancelled) Flush();
  fIdleClient.reset();
  fActive = false;
  fMovePending = false;
  if (fTracker != nullptr) fTracker->TrackingEnded(reason);
}

TResult CMouseTrackingCapture::OnMouseDown(const NSLumShell::TMouseEvent&) { return NSLumShell::kOK; }

TResult CMouseTrackingCapture::OnMouseUp(const NSLumShell::TMouseEvent& event) {
  return Handled([&] {
    Flush();
    // The shell ends the capture on every release, so any release of the
    // primary button ends the drag as released, whatever its click count: a
    // drag begun on a double click keeps its edit.
    if (!fActive || event.kind != NSLumShell::kMousePress) return;
    // The shell's answer is checked only after TrackingEnded, so the tracker hears of the release
    // even when the shell refuses.
    const TResult ended = NSLumShellUtils::GetLumShell().EndMouseCapture(event);
    EndTracking(kTrackingReleased);
    NSLumShellUtils::CheckLumShellResult(ended);
    NSLumShellUtils::UpdateCursor();
  });
}

TResult CMouseTrackingCapture::OnMouseDragged(const NSLumShell::TMouseEvent& event) {
  return Handled([&] {
    if (!fActive) return;
    // Drags to x 10, 12 and 15 between two idle ticks reach a coalescing tracker as one move to
    // 15; otherwise each is delivered at once.
    fLastPosition = PositionOf(event.x, event.y);
    if (fCoalesce)
      fMovePending = true;
    else
      fTracker->MouseMoved(fLastPosition);
  });
}

// The drag goes on after this call: it passes the modifiers and leaves fActive set.
TResult CMouseTrackingCapture::OnCaptureLost(const NSLumShell::TMouseEvent& event) {
  return Handled([&] {
    Flush();
    if (!fActive) return;
    fTracker->ModifiersChanged(event.modifiers);
  });
}

TResult CMouseTrackingCapture::OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) {
  if (outHandled) *outHandled = 0;
  return Handled([&] {
    Flush();
    if (!fActive || !fTracker->WantsMoveForEvent(event)) return;
    fTracker->MouseMoved(PositionOf(event.x, event.y));
    if (outHandled) *outHandled = 1;
  });
}

TResult CMouseTrackingCapture::OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) {
  if (outStatus) *outStatus = NSLumShell::kKeyNotConsumed;
  return Handled([&] {
    Flush();
    if (!fActive) return;
    // The cancel key never reaches the tracker's KeyDown. A key event has no mouse event to pass
    // on, so the shell gets an empty one.
    if (NSLumShellUtils::IsCancelKeyEvent(event)) {
      if (outStatus) *outStatus = NSLumShell::kKeyConsumed;
      const TResult ended = NSLumShellUtils::GetLumShell().EndMouseCapture(NSLumShell::TMouseEvent{});
      EndTracking(kTrackingCancelled);
      NSLumShellUtils::CheckLumShellResult(ended);
      return;
    }
    if (fTracker->KeyDown(event) && outStatus) *outStatus = NSLumShell::kKeyConsumed;
  });
}

NSLumShell::ICursor* CMouseTrackingCapture::GetCursor(const NSLumShell::TMouseEvent& event,
                                                      TResult* outResult) {
  if (outResult) *outResult = NSLumShell::kLogicError;
  NSLumShell::ICursor* cursor = nullptr;
  Handled([&] {
    if (!fActive) return;
    if (fTracker->GetTrackingCursor(fLastPosition, PositionOf(event.x, event.y), &cursor) && outResult)
      *outResult = NSLumShell::kOK;
  });
  return cursor;
}

// ---- CAutoScrollMouseCaptureAdapter

CAutoScrollMouseCaptureAdapter::CAutoScrollMouseCaptureAdapter(
    std::unique_ptr<CMouseTrackingCapture>&& capture, IAutoScrollable& scrollable, std::int32_t axisMode)
    : fCapture(std::move(capture)),
      fScrollable(&scrollable),
      fAxisMode(axisMode),
      fLastScrollTime(NSCorvane::GetMillisecondCount() - kScrollIntervalMs) {
  // The last scroll time starts one interval back, so the first step need not wait: an adapter
  // built at 1000 stores 940 and may scroll at 1000.
  fIdleClient = std::make_unique<NSCorvane::CIdleClient<CAutoScrollMouseCaptureAdapter>>(
      kAutoScrollRate, this, &CAutoScrollMouseCaptureAdapter::AutoScrollStep, false);
  scrollable.fAdapter = this;
}

// The idle client goes first so that no step runs during the teardown. The scrollable is detached
// before the capture is deleted, because the capture's TrackingEnded may destroy a view that is
// both tracker and scrollable.
CAutoScrollMouseCaptureAdapter::~CAutoScrollMouseCaptureAdapter() {
  fIdleClient.reset();
  if (fScrollable != nullptr) fScrollable->fAdapter = nullptr;
  fCapture.reset();
}

TResult CAutoScrollMouseCaptureAdapter::OnMouseDown(const NSLumShell::TMouseEvent& event) {
  return fCapture->OnMouseDown(event);
}
TResult CAutoScrollMouseCaptureAdapter::OnMouseUp(const NSLumShell::TMouseEvent& event) {
  return fCapture->OnMouseUp(event);
}
TResult CAutoScrollMouseCaptureAdapter::OnMouseDragged(const NSLumShell::TMouseEvent& event) {
  fLastDragEvent = event;
  fDragSeen = true;
  return fCapture->OnMouseDragged(event);
}
TResult CAutoScrollMouseCaptureAdapter::OnCaptureLost(const NSLumShell::TMouseEvent& event) {
  return fCapture->OnCaptureLost(event);
}
TResult CAutoScrollMouseCaptureAdapter::OnMouseWheel(const NSLumShell::TWheelEvent& event,
                                                     std::int32_t* outHandled) {
  return fCapture->OnMouseWheel(event, outHandled);
}
TResult CAutoScrollMouseCaptureAdapter::OnKeyDown(const NSLumShell::TKeyEvent& event,
                                                  std::int32_t* outStatus) {
  return fCapture->OnKeyDown(event, outStatus);
}
NSLumShell::ICursor* CAutoScrollMouseCaptureAdapter::GetCursor(const NSLumShell::TMouseEvent& event,
                                                               TResult* outResult) {
  return fCapture->GetCursor(event, outResult);
}

void CAutoScrollMouseCaptureAdapter::AutoScrollStep() { AutoScrollStepAt(NSCorvane::GetMillisecondCount()); }

void CAutoScrollMouseCaptureAdapter::AutoScrollStepAt(std::int64_t now) {
  try {
    // After the drag ended (or its view went) nothing scrolls any more.
    if (!fDragSeen || !fCapture->IsActive() || fScrollable == nullptr) return;
    if (now < fLastScrollTime + kScrollIntervalMs) return;
    fLastScrollTime = now;
    const NSCorvane::TPoint position = PositionOf(fLastDragEvent.x, fLastDragEvent.y);
    std::int32_t dx = 0, dy = 0;
    GetAutoScrollDirection(position, fScrollable->GetAutoScrollRect(position), fAxisMode, dx, dy);
    // A resting pointer sends no drags, so after a scroll the last one is replayed and the tracker
    // sees the content now under the pointer.
    if ((dx != 0 || dy != 0) && fScrollable->AutoScroll(dx, dy)) fCapture->OnMouseDragged(fLastDragEvent);
  } catch (...) {
  }
}

// With left 10, right 110 and the margin of 4, x 13 gives -1, 14 to 106 give 0 and 107 gives 1. In
// a rectangle narrower than 8 the left edge wins, as the top edge does in a low one. An unknown
// mode leaves both outputs 0.
void GetAutoScrollDirection(const NSCorvane::TPoint& p, const NSCorvane::TRect& r, std::int32_t axisMode,
                            std::int32_t& outDx, std::int32_t& outDy) noexcept {
  const float margin = CAutoScrollMouseCaptureAdapter::kEdgeMargin;
  outDx = outDy = 0;
  if (axisMode == kAutoScrollHorizontal || axisMode == kAutoScrollBoth)
    outDx = p.x < r.left + margin ? -1 : (p.x > r.right - margin ? 1 : 0);
  if (axisMode == kAutoScrollVertical || axisMode == kAutoScrollBoth)
    outDy = p.y < r.top + margin ? -1 : (p.y > r.bottom - margin ? 1 : 0);
}

// ---- Start functions

void InstallMouseCapture(NSLumShell::IMouseCapture* capture, NSLumShell::IWindow* window,
                         NSLumShell::IView* view) {
  // From kOK on the capture belongs to the shell. On a refusal the delete runs the capture's
  // destructor, so the tracker gets TrackingEnded with kTrackingCancelled before the exception
  // reaches the caller.
  const TResult result = NSLumShellUtils::GetLumShell().BeginMouseCapture(capture, window, view);
  if (result != NSLumShell::kOK) {
    delete capture;
    NSLumShellUtils::ThrowLumShellError(result);
  }
}

void BeginClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view) {
  InstallMouseCapture(new CMouseTrackingCapture(tracker, true, false), window, view);
}

void BeginDoubleClickTracking(IMouseTracker& tracker, NSLumShell::IWindow* window, NSLumShell::IView* view) {
  InstallMouseCapture(new CMouseTrackingCapture(tracker, true, true), window, view);
}

void BeginAutoScrollTracking(IMouseTracker& tracker, IAutoScrollable& scrollable, std::int32_t axisMode,
                             NSLumShell::IWindow* window, NSLumShell::IView* view) {
  // The capture stays here until the adapter's constructor takes it, so a
  // failure on the way frees it once.
  auto capture = std::make_unique<CMouseTrackingCapture>(tracker, false, false);
  InstallMouseCapture(new CAutoScrollMouseCaptureAdapter(std::move(capture), scrollable, axisMode), window,
                      view);
}

}  // namespace NSMouseCaptureUtils
