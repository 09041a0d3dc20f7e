/*
 * Joins program views to the shell's views in both directions. A CABCView either creates a shell
 * view with a behaviour proxy or adopts one without; a registry leads from the shell's pointer
 * back to the program view. Shell callbacks enter through the proxy, which drops them until
 * EnableCallbacks, then calls the view's virtual methods and keeps exceptions from reaching the
 * shell. In the other direction, views read and write the shell's view record. Bridge views add
 * mouse captures, tracked by one global pointer, and watched keys. CABCView_Releaser ends a
 * created view in a fixed order: detach, unregister, delete, destroy.
 */
#include "gui/glue/ViewGlue.h"

#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"
#include "gui/glue/WindowGlue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace NSLumShellGlue {

using NSLumShell::kOK;
using NSLumShell::TResult;
using NSLumShellUtils::CheckLumShellResult;

namespace {

// Built on first use, so it does not depend on the order of static initialisation. It owns neither
// side: both pointers are plain, and an entry must be gone before its view dies.
std::map<NSLumShell::IView*, CABCView*>& Registry() {
  static std::map<NSLumShell::IView*, CABCView*> registry;
  return registry;
}

// Erases the entry only while it still names this view. When a second CABCView adopts the same
// shell view, its constructor overwrites the entry, and the end of the first one must not remove
// it. A missing entry is fine, so the releaser can unregister early and the destructor can try
// again.
void Unregister(NSLumShell::IView* shellView, const CABCView* view) {
  auto& registry = Registry();
  const auto found = registry.find(shellView);
  if (found != registry.end() && found->second == view) registry.erase(found);
}

// Runs a callback that carries no user input: an exception becomes its code.
template <class TCall>
TResult Translated(TCall call) noexcept {
  // The outer handler catches what the scope object or the translation itself throws; without it
  // the noexcept would end the program.
  try {
    NSVorlith::CExceptionBodyScope scope;
    try {
      call();
      return kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  } catch (...) {
    return NSLumShell::kRuntimeError;
  }
}

// Runs a callback that carries user input: an exception is shown to the user
// and the event counts as handled.
template <class TCall>
void Responded(TCall call, std::int32_t* outHandled) noexcept {
  try {
    NSVorlith::CExceptionBodyScope scope;
    try {
      call();
    } catch (...) {
      // Set before the response, so the event still counts as handled when
      // RespondToCurrentException throws. The outer handler sets it again for a failure of the
      // scope object, which never gets here.
      if (outHandled) *outHandled = 1;
      NSVorlith::RespondToCurrentException();
    }
  } catch (...) {
    if (outHandled) *outHandled = 1;
  }
}

// Hands a failing result to CheckLumShellResult, unlike CABCView::GetWindow, which answers
// nullptr. For calls that cannot go on without the shell's window.
NSLumShell::IWindow* ShellWindowOf(NSLumShell::IView* view) {
  NSLumShell::IWindow* window = nullptr;
  CheckLumShellResult(view->GetWindow(&window));
  return window;
}

}  // namespace

// Truncates toward zero: 12.9 gives 12 and -12.9 gives -12. NaN and out-of-range values must be
// caught before the cast, which is undefined for them: 3e9 gives 2147483647, -3e9 gives
// -2147483648 and NaN gives 0.
std::int32_t ToShellCoordinate(float value) noexcept {
  // 2^31 as a float; every float below it converts without overflow.
  constexpr float kLimit = 2147483648.0f;
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<std::int32_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// ---------------------------------------------------------------------------
// The behaviour proxy: the shell's view of a program view.

class CViewBehaviorProxy final : public NSLumShell::IViewBehavior {
 public:
  explicit CViewBehaviorProxy(CABCView* view) noexcept : fView(view) {}
  ~CViewBehaviorProxy() override { fView = nullptr; }

  // The proxy belongs to the shell once it is handed over, so its memory comes from and goes back
  // through the shell's own pair of functions.
  static void* operator new(std::size_t size) { return LumShell_New(size); }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

  TResult Draw(NSLumShell::IDrawTools* tools) override {
    return Forward([&](CABCView& view) { view.Draw(tools); });
  }
  TResult DrawOverlay(NSLumShell::IDrawTools* tools) override {
    return Forward([&](CABCView& view) { view.DrawOverlay(tools); });
  }
  TResult Moved(std::int32_t dx, std::int32_t dy) override {
    return Forward([&](CABCView& view) { view.Moved(dx, dy); });
  }
  TResult ActivationChanged(std::int32_t active) override {
    return Forward([&](CABCView& view) { view.ActivationChanged(active != 0); });
  }
  TResult FocusChanged(std::int32_t focused) override {
    // A focus change that a widget's own proxy reports is not this view's.
    return Forward([&](CABCView& view) {
      if (view.fProxy == this) view.FocusChanged(focused != 0);
    });
  }
  TResult MouseDown(const NSLumShell::TMouseEvent& event, std::int32_t* outHandled) override {
    return WithInput(outHandled, [&](CABCView& view) { return view.MouseDown(event); });
  }
  TResult GetOpaqueRects(NSLumShell::IRectCollector* collector) override {
    return Forward([&](CABCView& view) {
      const std::vector<NSCorvane::TRect> rects = view.GetOpaqueRects();
      // An empty answer leaves the collector untouched; it is not sent a list of zero rectangles.
      if (rects.empty() || collector == nullptr) return;
      std::vector<NSLumShell::TIntRect> edges;
      for (const NSCorvane::TRect& r : rects)
        edges.push_back({ToShellCoordinate(r.left), ToShellCoordinate(r.top), ToShellCoordinate(r.right),
                         ToShellCoordinate(r.bottom)});
      CheckLumShellResult(collector->SetRects(edges.data(), static_cast<std::int32_t>(edges.size())));
    });
  }
  TResult MouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override {
    return WithInput(outHandled, [&](CABCView& view) { return view.MouseWheel(event); });
  }
  TResult MouseMoved(const NSLumShell::TMouseEvent& event, std::int32_t code,
                     std::int32_t* outHandled) override {
    // Goes through Forward, not WithInput: an exception returns to the shell as a result code and
    // the flag stays 0, where the other input callbacks show it to the user and report the event
    // as handled.
    if (outHandled) *outHandled = 0;
    return Forward([&](CABCView& view) {
      const bool handled = view.MouseMoved(event, code);
      if (outHandled) *outHandled = handled ? 1 : 0;
    });
  }
  TResult MouseInsideChanged(std::int32_t inside) override {
    return Forward([&](CABCView& view) { view.MouseInsideChanged(inside != 0); });
  }
  TResult GetCursor(const NSLumShell::TMouseEvent& event, std::int32_t code, std::int32_t* outHandled,
                    NSLumShell::ICursor** outCursor) override {
    if (outHandled) *outHandled = 0;
    if (outCursor) *outCursor = nullptr;
    // Replaced by kOK only when the call below runs to its end.
    TResult result = NSLumShell::kLogicError;
    const TResult forwarded = Forward([&](CABCView& view) {
      NSLumShell::ICursor* cursor = nullptr;
      const bool handled = view.GetCursor(event, code, cursor);
      if (outHandled) *outHandled = handled ? 1 : 0;
      // The cursor reference passes to the caller; with no place to put it, it is released here so
      // that it does not leak.
      if (outCursor)
        *outCursor = cursor;
      else if (cursor)
        cursor->Release();
      result = kOK;
    });
    // An exception's code comes first. A closed or viewless proxy answers kOK, because Forward
    // skipped the call and result still holds kLogicError.
    return forwarded != kOK ? forwarded : fEnabled && fView ? result : kOK;
  }
  TResult KeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) override {
    return WithInput(outHandled, [&](CABCView& view) { return view.KeyDown(event); });
  }
  TResult ShellEvent(std::int64_t value) override {
    return Forward([&](CABCView& view) { view.OnShellEvent(value); });
  }
  TResult HandleCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) override {
    return WithInput(outHandled, [&](CABCView& view) { return view.HandleCommand(event); });
  }
  TResult GetShellObject(void** outObject) override {
    if (outObject) *outObject = nullptr;
    return Forward([&](CABCView& view) {
      void* object = view.GetShellObject();
      if (outObject) *outObject = object;
    });
  }

  // Until the view is handed over nothing reaches it: the shell must never
  // call into a half-built derived object.
  bool fEnabled = false;
  // Not owned. The view's destructor sets it to null, since the shell may keep the proxy longer
  // than the view lives.
  CABCView* fView;

 private:
  template <class TCall>
  TResult Forward(TCall call) noexcept {
    if (!fEnabled || fView == nullptr) return kOK;
    return Translated([&] { call(*fView); });
  }
  template <class TCall>
  TResult WithInput(std::int32_t* outHandled, TCall call) noexcept {
    // Cleared first, so a closed proxy reports the input as not handled. The result is kOK in
    // every case: a failing view shows up only as handled = 1.
    if (outHandled) *outHandled = 0;
    if (!fEnabled || fView == nullptr) return kOK;
    Responded(
        [&] {
          // The call may release the view; only its answer is used afterwards.
          const bool handled = call(*fView);
          if (outHandled) *outHandled = handled ? 1 : 0;
        },
        outHandled);
    return kOK;
  }
};

// Lives on the stack of the CABCView constructor for a single CreateView call. The shell gets the
// proxy through outBehavior, and fProxy keeps a second pointer to it that the constructor picks up
// afterwards.
class CABCViewCreator final : public NSLumShell::IViewCreator {
 public:
  explicit CABCViewCreator(CABCView* view) noexcept : fView(view) {}
  TResult CreateBehavior(NSLumShell::IView*, NSLumShell::IViewBehavior** outBehavior) override {
    if (outBehavior) *outBehavior = nullptr;
    try {
      fProxy = new CViewBehaviorProxy(fView);
      if (outBehavior) *outBehavior = fProxy;
      return kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  }
  CABCView* fView;
  CViewBehaviorProxy* fProxy = nullptr;
};

// ---------------------------------------------------------------------------

CABCView::CABCView(CABCView& parent, const NSCorvane::TRect& frame, const char* name) {
  CABCViewCreator creator(this);
  NSLumShell::IView* created = nullptr;
  const TResult result =
      NSLumShellUtils::GetLumShell().CreateView(&creator, parent.GetIView(), name ? name : "", &created);
  if (result != kOK) {
    // A shell that made a behaviour and then failed still owns it.
    NSLumShellUtils::ThrowLumShellError(result);
  }
  fIView = created;
  fProxy = creator.fProxy;
  // A constructor that throws does not run its own destructor, so the registry entry and the shell
  // view have to be undone by hand, the entry first. The proxy is still disabled here, so Destroy
  // cannot call into this object through it.
  try {
    Registry()[fIView] = this;
    try {
      SetBounds(frame);
    } catch (...) {
      Unregister(fIView, this);
      throw;
    }
  } catch (...) {
    fIView->Destroy();
    fIView = nullptr;
    fProxy = nullptr;
    throw;
  }
}

// No proxy is made, so the shell's callbacks do not reach this object, and its destructor leaves
// the shell view standing. An earlier registry entry for the same shell view is replaced.
CABCView::CABCView(NSLumShell::IView* adopted) : fIView(adopted), fKeepShellView(true) {
  Registry()[adopted] = this;
}

CABCView::~CABCView() {
  // The proxy is cut loose first, so a callback that Destroy sets off finds no view.
  if (fProxy) fProxy->fView = nullptr;
  if (fIView) {
    Unregister(fIView, this);
    // True only for a created view whose EnableCallbacks has not run, for example when a derived
    // constructor throws. After EnableCallbacks the releaser destroys the shell view, and doing it
    // here too would destroy it twice.
    if (!fKeepShellView && fProxy) fIView->Destroy();
  }
  fProxy = nullptr;
  fIView = nullptr;
}

// The defaults draw nothing, claim no opaque area and report input as not handled; a derived view
// overrides just what it needs.
void CABCView::Draw(NSLumShell::IDrawTools*) {}
void CABCView::DrawOverlay(NSLumShell::IDrawTools*) {}
void CABCView::Moved(std::int32_t, std::int32_t) {}
void CABCView::ActivationChanged(bool) {}
void CABCView::FocusChanged(bool) {}
bool CABCView::MouseDown(const NSLumShell::TMouseEvent&) { return false; }
std::vector<NSCorvane::TRect> CABCView::GetOpaqueRects() { return {}; }
bool CABCView::MouseWheel(const NSLumShell::TWheelEvent&) { return false; }
bool CABCView::MouseMoved(const NSLumShell::TMouseEvent&, std::int32_t) { return false; }
void CABCView::MouseInsideChanged(bool) {}
bool CABCView::GetCursor(const NSLumShell::TMouseEvent&, std::int32_t, NSLumShell::ICursor*& outCursor) {
  outCursor = nullptr;
  return false;
}
bool CABCView::KeyDown(const NSLumShell::TKeyEvent&) { return false; }
void CABCView::OnShellEvent(std::int64_t) {}
bool CABCView::HandleCommand(const NSLumShell::TCommandEvent&) { return false; }
void* CABCView::GetShellObject() { return nullptr; }

// To be called once the most derived constructor has finished. It opens the proxy to callbacks and
// moves the duty to destroy the shell view from the destructor to CABCView_Releaser, so from then
// on a plain delete leaves the shell view behind.
void CABCView::EnableCallbacks() noexcept {
  if (fProxy) fProxy->fEnabled = true;
  fKeepShellView = true;
}

void CABCView_Releaser::operator()(CABCView* view) const noexcept {
  if (view == nullptr) return;
  // An adopted view: only the wrapper goes, the shell view stays.
  if (view->fProxy == nullptr) {
    delete view;
    return;
  }
  NSLumShell::IView* shellView = view->fIView;
  // Detach runs while the view is still whole, because callbacks it sets off can still arrive
  // there. If it fails, the view, its registry entry and the shell view all stay as they are.
  if (shellView->Detach() != kOK) return;
  // Out of the registry before any destructor runs: nobody finds a view that
  // is half gone.
  Unregister(shellView, view);
  delete view;
  // Uses the saved pointer, as the view and its fIView are gone. The destructor has emptied the
  // proxy, so callbacks during Destroy end there.
  shellView->Destroy();
}

// The shell's record is the only store; the view caches none of it. The setters read the whole
// record, change their fields and write it back, so the other fields keep the shell's current
// values.
NSLumShell::TViewRecord CABCView::ReadRecord() const {
  NSLumShell::TViewRecord record{};
  CheckLumShellResult(fIView->GetViewRecord(&record));
  return record;
}

void CABCView::WriteRecord(const NSLumShell::TViewRecord& record) {
  CheckLumShellResult(fIView->SetViewRecord(record));
}

NSCorvane::TRect CABCView::GetBounds() const {
  const NSLumShell::TViewRecord record = ReadRecord();
  return NSCorvane::TRect(static_cast<float>(record.left), static_cast<float>(record.top),
                          static_cast<float>(record.right), static_cast<float>(record.bottom));
}

void CABCView::SetBounds(const NSCorvane::TRect& bounds) {
  const std::int32_t left = ToShellCoordinate(bounds.left), top = ToShellCoordinate(bounds.top);
  // A right edge before the left one collapses to zero width: left 20 and right 5 give 20 to 20.
  // The bottom edge follows the same rule.
  const std::int32_t right = std::max(left, ToShellCoordinate(bounds.right));
  const std::int32_t bottom = std::max(top, ToShellCoordinate(bounds.bottom));
  NSLumShell::TViewRecord record = ReadRecord();
  // Compared after conversion, so a shift within one pixel, such as left from 10.2 to 10.7, writes
  // nothing.
  if (record.left == left && record.top == top && record.right == right && record.bottom == bottom) return;
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  WriteRecord(record);
}

// Returns 0 when nothing changed, 1 when only a move was needed and 2 when the right or bottom
// edge was written, whether or not a move came first. If a view at 10,10,110,60 is to go to
// 20,10,120,60, MoveBy gets 10,0; when the shell then reports right 120 and bottom 60 the answer
// is 1, while a requested right edge of 150 would give 2.
int CABCView::MoveAndResize(const NSCorvane::TRect& bounds) {
  NSLumShell::TViewRecord record = ReadRecord();
  const std::int32_t left = ToShellCoordinate(bounds.left), top = ToShellCoordinate(bounds.top);
  const std::int32_t right = std::max(left, ToShellCoordinate(bounds.right));
  const std::int32_t bottom = std::max(top, ToShellCoordinate(bounds.bottom));
  int answer = 0;
  if (left != record.left || top != record.top) {
    // Differences of far-apart edges must not overflow either.
    const auto dx = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{left} - record.left, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    const auto dy = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{top} - record.top, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    CheckLumShellResult(fIView->MoveBy(dx, dy));
    // The move changes the shell's record, so the size must be compared with a fresh one; writing
    // back the old copy would undo the move.
    record = ReadRecord();
    answer = 1;
  }
  if (record.right == right && record.bottom == bottom) return answer;
  // Limited by the position the shell now reports, which need not be the requested one, so the
  // width and height cannot turn negative.
  record.right = std::max(record.left, right);
  record.bottom = std::max(record.top, bottom);
  WriteRecord(record);
  return 2;
}

void CABCView::InvalidateRect(const NSCorvane::TRect& rect) {
  CheckLumShellResult(NSLumShellUtils::GetLumShell().InvalidateRect(
      fIView, ToShellCoordinate(rect.left), ToShellCoordinate(rect.top), ToShellCoordinate(rect.right),
      ToShellCoordinate(rect.bottom)));
}

void CABCView::Invalidate() { InvalidateRect(GetBounds()); }

void CABCView::SetHelpText(const TUTF16String& text) {
  // The longest accepted text has 1023 units; a longer one is refused, not cut.
  if (text.size() >= 1024) NSLumShellUtils::ThrowLumShellError(NSLumShell::kInvalidArgument);
  CheckLumShellResult(fIView->SetHelpText(text.c_str()));
}

bool CABCView::IsActive() const {
  std::int32_t active = 0;
  CheckLumShellResult(fIView->IsWindowActive(&active));
  return active != 0;
}

CABCView* CABCView::GetParentView() const {
  NSLumShell::IView* parent = nullptr;
  CheckLumShellResult(fIView->GetParent(&parent));
  // The answer is nullptr both without a parent and for a parent shell view that has no registered
  // CABCView.
  return LookupView(parent);
}

CABCWindow* CABCView::GetWindow() const {
  NSLumShell::IWindow* window = nullptr;
  // A failure here is no error: callers get nullptr, as they do for an unregistered window, and
  // must test for it.
  if (fIView->GetWindow(&window) != kOK) return nullptr;
  return LookupWindowOrNull(window);
}

void CABCView::SetEnabled(bool enabled) {
  NSLumShell::TViewRecord record = ReadRecord();
  // Touches bit 1 alone. SetViewFlags, by contrast, replaces the whole word, including this bit.
  record.flags = enabled ? (record.flags | 1u) : (record.flags & ~1u);
  WriteRecord(record);
}

void CABCView::SetViewFlags(std::uint32_t flags) {
  NSLumShell::TViewRecord record = ReadRecord();
  record.flags = flags;
  WriteRecord(record);
}

std::uint32_t CABCView::GetViewFlags() const { return ReadRecord().flags; }

void CABCView::SetDrawMode(std::int32_t mode) {
  NSLumShell::TViewRecord record = ReadRecord();
  record.drawMode = mode;
  WriteRecord(record);
}

void CABCView::SetViewRecordWord5(std::int32_t word) {
  NSLumShell::TViewRecord record = ReadRecord();
  record.word5 = word;
  WriteRecord(record);
}

void CABCView::SetViewRecordWord6(std::int32_t word) {
  NSLumShell::TViewRecord record = ReadRecord();
  record.word6 = word;
  WriteRecord(record);
}

void CABCView::TakeFocus() { CheckLumShellResult(ShellWindowOf(fIView)->SetFocusedView(fIView)); }

void CABCView::GetInputState(NSLumShell::TInputState& outState) const {
  outState = NSLumShell::TInputState{};
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetInputState(ShellWindowOf(fIView), &outState));
}

void CABCView::DispatchCommand(std::int32_t commandID, std::optional<std::uint64_t> value) {
  CABCWindow* window = GetWindow();
  // Without a known window the command is dropped silently.
  if (window) DispatchWindowCommand(*window, commandID, value);
}

std::int32_t CABCView::WaitForDragOrClick(const NSLumShell::TMouseEvent& event) {
  // Held until the method returns, so it spans the whole wait, also when the check below throws.
  NSCorvane::CIdleSuspender suspender;
  NSLumShell::IWindow* window = ShellWindowOf(fIView);
  std::int32_t answer = NSLumShell::kNeitherDragNorClick;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().WaitForDragOrClick(window, event, &answer));
  // Passes on the three known answers and folds any other value into kNeitherDragNorClick, so
  // callers have just four cases to handle.
  switch (answer) {
    case NSLumShell::kDragStarted:
    case NSLumShell::kDragAfterHold:
    case NSLumShell::kClicked: return answer;
    default: return NSLumShell::kNeitherDragNorClick;
  }
}

bool CABCView::TrackPopupMenu(const NSCorvane::TPoint& point, bool atPoint,
                              const std::vector<NSLumShell::TMenuItem>& items, std::int32_t& outIndex) {
  // Works on a copy because the shortcuts are blanked for the popup, and the caller's items must
  // keep theirs.
  std::vector<NSLumShell::TMenuItem> copy = items;
  for (NSLumShell::TMenuItem& item : copy) item.shortcut = NSLumShell::TShortcut{};
  std::int32_t chosen = 0;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().TrackPopupMenu(
      copy.data(), static_cast<std::int32_t>(copy.size()), ShellWindowOf(fIView), ToShellCoordinate(point.x),
      ToShellCoordinate(point.y), atPoint ? NSLumShell::kPopupMenuAtPoint : NSLumShell::kPopupMenuOverItem,
      &outIndex, &chosen));
  // Only 1 counts as a choice. outIndex goes straight to the shell and is not reset here, so read
  // it only after a true answer.
  return chosen == 1;
}

TViewRef AdoptIView(NSLumShell::IView* view) {
  // When making the pointer fails, the deleter has run on the view.
  return TViewRef(new CABCView(view), CABCView_Releaser());
}

CABCView* LookupView(NSLumShell::IView* view) {
  if (view == nullptr) return nullptr;
  const auto found = Registry().find(view);
  return found == Registry().end() ? nullptr : found->second;
}

// For callers to whom an unregistered view is an error. A null pointer raises too, as LookupView
// answers nullptr for it.
CABCView& LookupViewOrThrow(NSLumShell::IView* view) {
  CABCView* found = LookupView(view);
  if (found == nullptr)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdRangeError>("Unknown IView instance");
  return *found;
}

// ---------------------------------------------------------------------------
// Bridge views and their captures.

namespace {

class CViewBridgeMouseCapture;
// The capture the shell last accepted, not owned. It can point to a capture whose fView is already
// null: one that is over for its view but not yet deleted. Tests for a holder therefore compare
// fView as well.
CViewBridgeMouseCapture* gCurrentCapture = nullptr;

// fView means that the view still has to hear the end of the capture. It is set to null once the
// view has been told, ends the capture itself or dies; after that the callbacks do nothing. If it
// is still set at destruction, the destructor reports kCaptureEnded.
class CViewBridgeMouseCapture final : public NSLumShell::IMouseCapture {
 public:
  explicit CViewBridgeMouseCapture(CViewBridge* view) noexcept : fView(view) {}
  ~CViewBridgeMouseCapture() override {
    // A newer capture may already have taken the place, and that one must stay.
    if (gCurrentCapture == this) gCurrentCapture = nullptr;
    if (CViewBridge* view = fView) {
      fView = nullptr;
      try {
        // Nothing may leave a destructor, so a failing view is answered here and a failure of that
        // answer is swallowed.
        NSVorlith::CExceptionBodyScope scope;
        try {
          view->CaptureMouseUp(NSLumShell::TMouseEvent{}, kCaptureEnded);
        } catch (...) {
          NSVorlith::RespondToCurrentException();
        }
      } catch (...) {
      }
    }
  }
  static void* operator new(std::size_t size) { return LumShell_New(size); }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

  TResult OnMouseDown(const NSLumShell::TMouseEvent& event) override {
    With([&](CViewBridge& view) { view.MouseDown(event); });
    return kOK;
  }
  TResult OnMouseUp(const NSLumShell::TMouseEvent& event) override {
    // The release ends the capture: the view has heard its end and must not
    // hear of it a second time when the shell deletes the capture.
    CViewBridge* view = fView;
    if (view == nullptr) return kOK;
    // Cleared before the call, which uses only the local pointer. The view can thus begin a new
    // capture from within CaptureMouseUp: BeginMouseCapture no longer sees it as the holder.
    fView = nullptr;
    Responded([&] { view->CaptureMouseUp(event, kCaptureButtonReleased); }, nullptr);
    return kOK;
  }
  TResult OnMouseDragged(const NSLumShell::TMouseEvent& event) override {
    if (fView == nullptr) return kOK;
    // An exception goes back to the shell as a code here, while the other mouse callbacks of the
    // capture show it to the user.
    return Translated([&] { fView->CaptureMouseDragged(event); });
  }
  TResult OnCaptureLost(const NSLumShell::TMouseEvent& event) override {
    With([&](CViewBridge& view) {
      CheckLumShellResult(NSLumShellUtils::GetLumShell().UpdateCursor());
      view.CaptureMouseMoved(event.x, event.y);
    });
    return kOK;
  }
  TResult OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override {
    if (outHandled) *outHandled = 0;
    if (fView == nullptr) return kOK;
    Responded(
        [&] {
          const bool handled = fView->MouseWheel(event);
          if (outHandled) *outHandled = handled ? 1 : 0;
        },
        outHandled);
    return kOK;
  }
  TResult OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) override {
    if (outStatus) *outStatus = NSLumShell::kKeyNotConsumed;
    if (fView == nullptr) return kOK;
    std::int32_t consumed = 0;
    Responded(
        [&] {
          // Only a cancel key is offered to the view; other keys stay kKeyNotConsumed. A view that
          // throws counts as having consumed the key, since Responded sets the flag.
          if (NSLumShellUtils::IsCancelKeyEvent(event) && fView->KeyDown(event)) consumed = 1;
        },
        &consumed);
    if (consumed && outStatus) *outStatus = NSLumShell::kKeyConsumed;
    return kOK;
  }
  NSLumShell::ICursor* GetCursor(const NSLumShell::TMouseEvent& event, TResult* outResult) override {
    if (outResult) *outResult = kOK;
    NSLumShell::ICursor* cursor = nullptr;
    if (fView == nullptr) return nullptr;
    // The view's bool answer is ignored; a cursor it leaves unset goes back as nullptr.
    With([&](CViewBridge& view) { view.GetCursor(event, NSLumShell::kHoverCode, cursor); });
    return cursor;
  }

  CViewBridge* fView;

 private:
  template <class TCall>
  void With(TCall call) noexcept {
    if (fView == nullptr) return;
    Responded([&] { call(*fView); }, nullptr);
  }
};

}  // namespace

bool CABCView::BeginMouseCapture(CViewBridge& bridge) {
  // A bridge that already holds the capture gets false and no further call. A capture held by
  // another bridge does not stop the new one here.
  if (gCurrentCapture != nullptr && gCurrentCapture->fView == &bridge) return false;
  try {
    NSVorlith::CExceptionBodyScope scope;
    CViewBridgeMouseCapture* capture = nullptr;
    try {
      capture = new CViewBridgeMouseCapture(&bridge);
      const TResult result = NSLumShellUtils::GetLumShell().BeginMouseCapture(
          capture, ShellWindowOf(bridge.GetIView()), bridge.GetIView());
      // On failure the handler deletes the capture, and its destructor calls the bridge's
      // CaptureMouseUp with kCaptureEnded before false is returned. A bridge must expect that call
      // from inside BeginMouseCapture.
      if (result != kOK) NSLumShellUtils::ThrowLumShellError(result);
      // Set only after the shell has accepted the capture, so a refused one never becomes the
      // current one.
      gCurrentCapture = capture;
      return true;
    } catch (...) {
      // Its destruction tells the view that the capture is over.
      delete capture;
      return false;
    }
  } catch (...) {
    return false;
  }
}

void CABCView::EndMouseCaptureOf(CViewBridge& bridge, const NSLumShell::TMouseEvent& event) {
  // A bridge can end only its own capture; otherwise nothing happens.
  if (gCurrentCapture == nullptr || gCurrentCapture->fView != &bridge) return;
  // Must come before the shell call: the view asked for the end itself, and the capture's
  // destructor would otherwise report kCaptureEnded to it.
  gCurrentCapture->fView = nullptr;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().EndMouseCapture(event));
}

CViewBridge::CViewBridge(CABCView& parent, const NSCorvane::TRect& frame, const char* name)
    : CABCView(parent, frame, name) {}

CViewBridge::~CViewBridge() {
  // A capture that outlives the view reports nothing to it.
  if (gCurrentCapture && gCurrentCapture->fView == this) gCurrentCapture->fView = nullptr;
  // The callbacks were registered with this object's address, so they are taken back before it
  // goes, but only while there is an open shell to ask.
  if (NSLumShellUtils::IsLumShellOpen())
    for (const NSLumShell::TKeyEntry& entry : fWatchedKeys)
      NSLumShellUtils::GetLumShell().RemoveKeyUpCallback(entry, this);
}

// Claims the whole frame as opaque; a bridge with see-through parts has to override this.
std::vector<NSCorvane::TRect> CViewBridge::GetOpaqueRects() { return {GetBounds()}; }

void CViewBridge::CaptureMouseDragged(const NSLumShell::TMouseEvent&) {}
void CViewBridge::CaptureMouseMoved(std::int32_t, std::int32_t) {}
void CViewBridge::CaptureMouseUp(const NSLumShell::TMouseEvent&, std::int32_t) {}
void CViewBridge::WatchedKeyReleased(const NSLumShell::TKeyEvent&, std::int64_t) {}

void CViewBridge::KeyUp(const NSLumShell::TKeyEvent& event, std::int64_t value) {
  // Works on a copy, so a failed match check leaves fWatchedKeys unchanged and WatchedKeyReleased
  // uncalled.
  std::vector<NSLumShell::TKeyEntry> keys = fWatchedKeys;
  for (auto entry = keys.begin(); entry != keys.end(); ++entry) {
    std::int32_t matches = 0;
    CheckLumShellResult(NSLumShellUtils::GetLumShell().KeyUpMatches(event, *entry, &matches));
    if (matches) {
      // Removes one entry per release: of two equal entries the second stays for the next one. The
      // loop must stop here, as erase invalidates the iterator.
      keys.erase(entry);
      break;
    }
  }
  fWatchedKeys = keys;
  // Called whether or not an entry matched, and after the list is stored, so an override sees the
  // key already removed.
  WatchedKeyReleased(event, value);
}

TResult CViewBridge::OnKeyUp(const NSLumShell::TKeyEvent& event, std::int64_t value) {
  // An exception from KeyUp is shown to the user and does not reach the shell, which gets kOK
  // either way.
  Responded([&] { KeyUp(event, value); }, nullptr);
  return kOK;
}

}  // namespace NSLumShellGlue
