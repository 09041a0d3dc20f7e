/*
 * Wraps the shell's modal dialogs, modeless dialogs and document windows in objects that size and
 * place them, and carries calls both ways between the two. Each wrapper enters itself in a map
 * keyed by its shell window, which is how a bare shell pointer is turned back into a wrapper.
 * Calls from the shell reach the handlers through noexcept Call functions, while calls to the
 * shell pass their result to CheckLumShellResult. A dialog is measured in content units, converted
 * to a frame, centred, fitted to a screen and only then written back as properties.
 */
#include "gui/glue/WindowGlue.h"

#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace NSLumShellGlue {

using NSLumShell::kOK;
using NSLumShell::TIntRect;
using NSLumShell::TResult;
using NSLumShellUtils::CheckLumShellResult;

namespace {

// A static inside the function is built at first use, so a window made during another file's
// static initialisation still finds a ready map. The map holds plain pointers and owns neither
// side. It has no lock, so its users must not run at the same time on different threads.
std::map<NSLumShell::IWindow*, CABCWindow*>& Registry() {
  static std::map<NSLumShell::IWindow*, CABCWindow*> registry;
  return registry;
}

// Counts dialog objects, not visible dialogs: it goes up at the end of the constructor and down in
// the destructor, so Close alone leaves it unchanged.
int gOpenModalDialogs = 0;
// Unlike the modal count, this one already drops in Close, and the destructor takes over only for
// a dialog that is still counted.
int gOpenModelessDialogs = 0;

// A closed window may leave the application with nothing open, which it
// learns at its next idle tick: that tick comes now, not a minute later.
void WakeUpAfterClose() noexcept {
  try {
    // The result is dropped on purpose: the window is already closed by now, and a late tick is no
    // reason to report the close as failed.
    if (NSLumShellUtils::IsLumShellOpen()) (void)NSLumShellUtils::GetLumShell().WakeUp();
  } catch (...) {
    // Then the tick comes when it would have.
  }
}

// Works for each of the three shell kinds, since all it needs is a GetWindow with an out pointer.
// The constructors call it before the base class exists, so it has to stay a free function.
template <class TShellObject>
NSLumShell::IWindow* WindowOf(TShellObject* object) {
  NSLumShell::IWindow* window = nullptr;
  CheckLumShellResult(object->GetWindow(&window));
  return window;
}

NSLumShell::IView* RootViewOf(NSLumShell::IWindow* window) {
  NSLumShell::IView* view = nullptr;
  CheckLumShellResult(window->GetRootView(&view));
  return view;
}

// A handler's exception becomes its code for the shell.
template <class TCall>
TResult Translated(TCall call) noexcept {
  try {
    call();
    return kOK;
  } catch (...) {
    // Translating can throw too, and out of a noexcept function that would end the process. The
    // second try turns such a failure into the plain kRuntimeError.
    try {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    } catch (...) {
      return NSLumShell::kRuntimeError;
    }
  }
}

// Cuts the title to 1023 UTF-16 units. The array is cleared first, so a shorter title leaves no
// rest of the old one behind: "Save" over "Save changes" must not keep " changes". A title of 1500
// units keeps its first 1023.
template <class TProperties>
void CopyTitle(const TUTF16String& title, TProperties& properties) {
  const std::size_t units = std::min<std::size_t>(title.size(), 1023);
  std::memset(properties.title, 0, sizeof(properties.title));
  std::memcpy(properties.title, title.data(), units * sizeof(char16_t));
}

// The structure is cleared first, so a field the shell does not write reads as zero rather than as
// stack contents. TProperties must be a plain structure for memset to be allowed. It can't be
// deduced from the argument, so callers name both types.
template <class TShellObject, class TProperties>
TProperties ReadProperties(TShellObject* object) {
  TProperties properties;
  std::memset(&properties, 0, sizeof properties);
  CheckLumShellResult(object->GetProperties(&properties));
  return properties;
}

// Carries a size only. The origin is a placeholder until CenterOverFrontWindow picks the position.
TIntRect MakeRect(std::int32_t width, std::int32_t height) { return TIntRect{0, 0, width, height}; }

// Floats hold whole numbers exactly up to 16777216, far beyond usual screen coordinates. Larger
// ones may come back rounded.
NSCorvane::TRect ToFloat(const TIntRect& r) {
  return NSCorvane::TRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                          static_cast<float>(r.bottom));
}

NSLumShell::TScreenList CurrentScreens() {
  NSLumShell::TScreenList screens{};
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetScreens(&screens));
  return screens;
}

}  // namespace

// ---------------------------------------------------------------------------

CABCWindow::CABCWindow(NSLumShell::IWindow* window)
    : fWindow(window), fRootView(AdoptIView(RootViewOf(window))) {
  // Comes after the root view has been obtained, so a constructor that throws there leaves no
  // entry behind. If a derived constructor throws later, this class's destructor runs and removes
  // the entry. A second wrapper for the same shell window takes over the entry of the first.
  Registry()[window] = this;
}

CABCWindow::~CABCWindow() {
  const auto found = Registry().find(fWindow);
  // The entry may by now belong to a newer wrapper of the same shell window. Erasing it without
  // comparing would make that living wrapper impossible to find.
  if (found != Registry().end() && found->second == this) Registry().erase(found);
}

CABCView& CABCWindow::GetRootView() const { return LookupViewOrThrow(fRootView->GetIView()); }

// The answer can be null, and DispatchWindowCommand counts on that: its walk over the views is
// then simply skipped.
CABCView* CABCWindow::GetFocusedView() const {
  NSLumShell::IView* focused = nullptr;
  CheckLumShellResult(fWindow->GetFocusedView(&focused));
  return LookupView(focused);
}

// A null view is passed on as a null shell view instead of being treated as an error.
void CABCWindow::SetFocusedView(CABCView* viewOrNull) {
  CheckLumShellResult(fWindow->SetFocusedView(viewOrNull ? viewOrNull->GetIView() : nullptr));
}

// The shell gets the vector's own storage and its length, so the order of the elements is the
// order of the chain. An empty vector gives a count of 0, and its data pointer may then be null.
void CABCWindow::SetFocusChain(const std::vector<NSLumShell::IView*>& views) {
  CheckLumShellResult(fWindow->SetFocusChain(views.data(), static_cast<std::int32_t>(views.size())));
}

bool CABCWindow::IsActive() const {
  std::int32_t active = 0;
  CheckLumShellResult(fWindow->IsActive(&active));
  return active != 0;
}

void* CABCWindow::GetNativeWindow() const {
  void* native = nullptr;
  CheckLumShellResult(fWindow->GetNativeWindow(&native));
  return native;
}

TIntRect CABCWindow::GetWindowRect() const {
  TIntRect frame{};
  CheckLumShellResult(fWindow->GetWindowRect(&frame));
  return frame;
}

TIntRect CABCWindow::ContentToFrameRect(const TIntRect& content) const {
  TIntRect frame{};
  CheckLumShellResult(fWindow->ContentToFrameRect(content, &frame));
  return frame;
}

TIntRect CABCWindow::FrameToContentRect(const TIntRect& frame) const {
  TIntRect content{};
  CheckLumShellResult(fWindow->FrameToContentRect(frame, &content));
  return content;
}

// For callers that can meet windows without a wrapper: null and unregistered windows both give
// null. It searches with find, because operator[] would add an empty entry for each unknown
// window.
CABCWindow* LookupWindowOrNull(NSLumShell::IWindow* window) {
  if (window == nullptr) return nullptr;
  const auto found = Registry().find(window);
  return found == Registry().end() ? nullptr : found->second;
}

// For callers that count on a wrapper being there: null or an unregistered window raises a range
// error, so the reference returned is never to a missing object.
CABCWindow& LookupWindow(NSLumShell::IWindow* window) {
  CABCWindow* found = LookupWindowOrNull(window);
  if (found == nullptr)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdRangeError>("Unknown IWindow instance");
  return *found;
}

NSLumShell::TInputState GetWindowInputState(const CABCWindow& window) {
  NSLumShell::TInputState state{};
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetInputState(window.GetIWindow(), &state));
  return state;
}

// Offers one command to the focused view, then to its parents going outwards, then to the window
// and last to the application. The first to report it handled ends the walk. An inactive window
// drops the command without asking anyone.
void DispatchWindowCommand(CABCWindow& window, std::int32_t commandID, std::optional<std::uint64_t> value) {
  if (!window.IsActive()) return;
  NSLumShell::TCommandEvent event{};
  event.kind = NSLumShell::kEventCommand;
  event.commandID = commandID;
  // A value of 0 given by the caller is still a value and is kept. Only an absent one is replaced,
  // by bytes taken from the input state starting at its modifiers.
  if (value) {
    event.userValue = *value;
  } else {
    const NSLumShell::TInputState state = GetWindowInputState(window);
    std::memcpy(&event.userValue, &state.modifiers, sizeof event.userValue);
  }
  NSLumShell::ILumShell& shell = NSLumShellUtils::GetLumShell();
  // Filled in once before the walk, so every receiver is shown the same event state, even if keys
  // change while a handler runs.
  CheckLumShellResult(shell.FillEventState(&event));
  for (CABCView* view = window.GetFocusedView(); view != nullptr; view = view->GetParentView())
    if (view->HandleCommand(event)) return;
  if (window.HandleWindowCommand(event)) return;
  NSLumShell::ILumShellRunBehavior* application = nullptr;
  CheckLumShellResult(shell.GetRunBehavior(&application));
  // The shell interface asks for this output, but nothing reads it: the application is the last
  // receiver, so there is nowhere left to send an unhandled command.
  std::int32_t handled = 0;
  CheckLumShellResult(application->OnCommand(event, &handled));
}

// ---------------------------------------------------------------------------
// Handlers

void CABCWindowHandlers::SizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void CABCWindowHandlers::OnWindowChange(std::int64_t, std::int64_t) {}
void CABCWindowHandlers::OnWindowFlag(bool) {}
bool CABCWindowHandlers::KeyDown(const NSLumShell::TKeyEvent&) { return false; }
void CABCWindowHandlers::OnWindowState(bool) {}
void CABCWindowHandlers::UpdateMenus(NSLumShell::IMenuBar*) {}
bool CABCWindowHandlers::Command(const NSLumShell::TCommandEvent&) { return false; }
bool CABCWindowHandlers::QueryWindowOption() { return false; }
// Closing is the default answer to a request. An override replaces this call, so one that wants
// the window closed has to call Close itself.
void CABCWindowHandlers::CloseRequested(std::int32_t) { Close(); }

TResult CABCWindowHandlers::CallSizeChanged(std::int32_t a, std::int32_t b, std::int32_t c,
                                            std::int32_t d) noexcept {
  return Responded([&] { SizeChanged(a, b, c, d); });
}
TResult CABCWindowHandlers::CallWindowChange(std::int64_t a, std::int64_t b) noexcept {
  return Responded([&] { OnWindowChange(a, b); });
}
TResult CABCWindowHandlers::CallWindowFlag(std::int32_t flag) noexcept {
  return Responded([&] { OnWindowFlag(flag != 0); });
}
TResult CABCWindowHandlers::CallKeyDown(const NSLumShell::TKeyEvent& event,
                                        std::int32_t* outHandled) noexcept {
  // Set before the handler runs, so a KeyDown that throws leaves the key reported as not handled.
  // The pointer may be null, in which case the handler still runs and its answer is dropped.
  if (outHandled) *outHandled = 0;
  return Responded([&] {
    const bool handled = KeyDown(event);
    if (outHandled) *outHandled = handled ? 1 : 0;
  });
}
TResult CABCWindowHandlers::CallUpdateMenus(NSLumShell::IMenuBar* menuStatus) noexcept {
  return Translated([&] { UpdateMenus(menuStatus); });
}
TResult CABCWindowHandlers::CallCommand(const NSLumShell::TCommandEvent& event,
                                        std::int32_t* outHandled) noexcept {
  // Same order as in CallKeyDown: the answer is "not handled" until Command has returned, so an
  // exception can't leave the caller's old value standing.
  if (outHandled) *outHandled = 0;
  return Responded([&] {
    const bool handled = Command(event);
    if (outHandled) *outHandled = handled ? 1 : 0;
  });
}
TResult CABCWindowHandlers::CallQueryWindowFlag(std::int32_t* outAnswer) noexcept {
  // The answer is no until the option has really been queried, which also covers a query that
  // throws.
  if (outAnswer) *outAnswer = 0;
  return Responded([&] {
    const bool answer = QueryWindowOption();
    if (outAnswer) *outAnswer = answer ? 1 : 0;
  });
}
TResult CABCWindowHandlers::CallCloseRequested(std::int32_t reason) noexcept {
  return Responded([&] {
    try {
      CloseRequested(reason);
    } catch (...) {
      // A window that fails to close keeps the application from quitting.
      if (reason == 1) NSLumShellUtils::GetLumShell().CancelQuit();
      // Passed on so that the wrapper around this call still sees the failure. Cancelling the quit
      // is an extra step for reason 1, not a replacement for reporting the error.
      throw;
    }
  });
}

// ---------------------------------------------------------------------------
// Placement

std::int32_t FindBestScreen(const NSLumShell::TScreenList& screens, const TIntRect& rect) {
  std::int32_t best = 0;
  // Starts below zero so that even a shared area of 0 on the first screen counts as a find.
  std::int32_t bestArea = -1;
  // Keeps the index within the 32 entries the loop may visit, whatever count the shell reports.
  const std::int32_t count = std::clamp(screens.count, 0, 32);
  for (std::int32_t i = 0; i < count; ++i) {
    NSCorvane::TRect shared = ToFloat(screens.screens[i].workArea);
    shared.Intersect(ToFloat(rect));
    const auto area = ToShellCoordinate(shared.GetWidth() * shared.GetHeight());
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

// Shrinks the rectangle to the work area of its best screen, moves it inside, then widens it again
// to the minimum. The minimum therefore wins over the screen: with a work area 640 wide and a
// minimum of 800, a width of 1000 becomes 640 and then 800. A minimum of 0 or less is ignored, and
// without screens the rectangle comes back unchanged.
TIntRect FitRectOnScreen(const TIntRect& rect, std::int32_t minWidth, std::int32_t minHeight) {
  const NSLumShell::TScreenList screens = CurrentScreens();
  if (screens.count <= 0) return rect;
  const NSCorvane::TRect area = ToFloat(screens.screens[FindBestScreen(screens, rect)].workArea);
  NSCorvane::TRect r = ToFloat(rect);
  if (area.GetWidth() < r.GetWidth()) r.SetWidth(area.GetWidth());
  if (area.GetHeight() < r.GetHeight()) r.SetHeight(area.GetHeight());
  // Has to follow the shrinking: a rectangle larger than the work area could not be moved inside
  // it.
  r.MoveInsideKeepBottomRight(area);
  if (minWidth > 0 && r.GetWidth() < static_cast<float>(minWidth)) r.SetWidth(static_cast<float>(minWidth));
  if (minHeight > 0 && r.GetHeight() < static_cast<float>(minHeight))
    r.SetHeight(static_cast<float>(minHeight));
  return TIntRect{ToShellCoordinate(r.left), ToShellCoordinate(r.top), ToShellCoordinate(r.right),
                  ToShellCoordinate(r.bottom)};
}

// Centres over the first modal dialog, else over the first document window, else on the main
// screen's work area. For a width of 300 over a frame from 100 to 900, left is 100 + 400 - 150 =
// 350 and right is 650.
TIntRect CenterOverFrontWindow(const TIntRect& rect) {
  TIntRect reference{};
  const std::vector<NSLumShell::IModalDialog*> dialogs = GetModalDialogsZ();
  if (!dialogs.empty()) {
    const auto p =
        ReadProperties<NSLumShell::IModalDialog, NSLumShell::TModalDialogProperties>(dialogs.front());
    reference = TIntRect{p.frameLeft, p.frameTop, p.frameRight, p.frameBottom};
  } else {
    const std::vector<NSLumShell::IDocumentWindow*> windows = GetDocumentWindowsZ();
    if (!windows.empty()) {
      const auto p =
          ReadProperties<NSLumShell::IDocumentWindow, NSLumShell::TWindowProperties>(windows.front());
      reference = TIntRect{p.frameLeft, p.frameTop, p.frameRight, p.frameBottom};
    } else {
      const NSLumShell::TScreenList screens = CurrentScreens();
      // The index comes from the shell, so it is held within the array before use.
      reference = screens.screens[std::clamp(screens.mainIndex, 0, 31)].workArea;
    }
  }
  // In 64 bits: frames far out must not overflow on their way back.
  const std::int64_t width = std::int64_t{rect.right} - rect.left;
  const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
  const std::int64_t left = reference.left + (std::int64_t{reference.right} - reference.left) / 2 - width / 2;
  const std::int64_t top = reference.top + (std::int64_t{reference.bottom} - reference.top) / 2 - height / 2;
  const auto clamp32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  // Right and bottom are computed from the unclamped left and top, so the size is unchanged unless
  // an edge really leaves the 32-bit range.
  const TIntRect centred{clamp32(left), clamp32(top), clamp32(left + width), clamp32(top + height)};
  // Passing the full size as the minimum means this step moves the rectangle but does not leave it
  // smaller than asked. Any shrinking is left to a caller that fits it again with a lower minimum.
  return FitRectOnScreen(centred, clamp32(width), clamp32(height));
}

// Only fills in the properties; the caller still has to hand them to the shell. Width, height and
// the limits are content sizes, while the position written is that of the frame. The limits are
// stored unconverted.
template <class TProperties>
void PlaceDialogWindow(const CABCWindow& window, std::int32_t width, std::int32_t height,
                       std::int32_t minWidth, std::int32_t minHeight, std::int32_t maxWidth,
                       std::int32_t maxHeight, TProperties& properties) {
  TIntRect frame = window.ContentToFrameRect(MakeRect(width, height));
  std::int32_t minFrameWidth = 0, minFrameHeight = 0;
  // Both minimums must be positive to count. With 400 by 0, the frame minimum stays 0 in both
  // directions and FitRectOnScreen may shrink either one. If the frame adds 16 and 39, a minimum
  // of 400 by 300 becomes 416 by 339.
  if (minWidth > 0 && minHeight > 0) {
    const TIntRect minimum = window.ContentToFrameRect(MakeRect(minWidth, minHeight));
    minFrameWidth = minimum.right - minimum.left;
    minFrameHeight = minimum.bottom - minimum.top;
  }
  frame = CenterOverFrontWindow(frame);
  frame = FitRectOnScreen(frame, minFrameWidth, minFrameHeight);
  properties.windowKind = NSLumShell::kWindowKindDialog;
  properties.frameLeft = frame.left;
  properties.frameTop = frame.top;
  properties.frameRight = frame.right;
  properties.frameBottom = frame.bottom;
  properties.minWidth = minWidth;
  properties.minHeight = minHeight;
  properties.maxWidth = maxWidth;
  properties.maxHeight = maxHeight;
}

// The template's body is in this source file, so other files can link only against the versions
// instantiated here. A further properties type needs its own line.
template void PlaceDialogWindow(const CABCWindow&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, NSLumShell::TModalDialogProperties&);
template void PlaceDialogWindow(const CABCWindow&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, NSLumShell::TWindowProperties&);

// ---------------------------------------------------------------------------
// The three kinds

CABCModalDialog::CABCModalDialog(NSLumShell::IModalDialog* dialog, std::int32_t width, std::int32_t height,
                                 const TUTF16String& title)
    : CABCWindowHandlers(WindowOf(dialog)), fDialog(dialog) {
  width = std::max(0, width);
  height = std::max(0, height);
  // Starting from the current properties keeps the fields that neither the placement nor the lines
  // below set.
  NSLumShell::TModalDialogProperties properties = GetWindowProperties();
  // The same size serves as minimum and maximum, which fixes the content size of the dialog.
  PlaceDialogWindow(*this, width, height, width, height, width, height, properties);
  properties.unused519 = 0;
  CopyTitle(title, properties);
  SetWindowProperties(properties);
  // Must stay last. If an earlier step throws, the destructor of this class does not run, and a
  // count already raised would never come down again.
  ++gOpenModalDialogs;
}

CABCModalDialog::~CABCModalDialog() { --gOpenModalDialogs; }

int CABCModalDialog::GetOpenModalDialogCount() noexcept { return gOpenModalDialogs; }

void CABCModalDialog::Close() { CheckLumShellResult(fDialog->Close()); }

NSLumShell::TModalDialogProperties CABCModalDialog::GetWindowProperties() const {
  return ReadProperties<NSLumShell::IModalDialog, NSLumShell::TModalDialogProperties>(fDialog);
}

void CABCModalDialog::SetWindowProperties(const NSLumShell::TModalDialogProperties& properties) {
  CheckLumShellResult(fDialog->SetProperties(properties));
}

TResult CABCModalDialog::DoSizeChanged(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return CallSizeChanged(a, b, c, d);
}
TResult CABCModalDialog::WindowChange(std::int64_t a, std::int64_t b) { return CallWindowChange(a, b); }
TResult CABCModalDialog::WindowFlag(std::int32_t flag) { return CallWindowFlag(flag); }
TResult CABCModalDialog::DoKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) {
  return CallKeyDown(event, outHandled);
}
TResult CABCModalDialog::WindowState(std::int32_t state) {
  return Responded([&] { OnWindowState(state != 0); });
}
TResult CABCModalDialog::DoUpdateMenus(NSLumShell::IMenuBar* menuStatus) {
  return CallUpdateMenus(menuStatus);
}
TResult CABCModalDialog::DoCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) {
  return CallCommand(event, outHandled);
}
TResult CABCModalDialog::QueryWindowFlag(std::int32_t* outAnswer) { return CallQueryWindowFlag(outAnswer); }
TResult CABCModalDialog::DoCloseRequested(std::int32_t reason) { return CallCloseRequested(reason); }

CABCModelessDialog::CABCModelessDialog(NSLumShell::IModelessDialog* dialog, std::int32_t width,
                                       std::int32_t height, const TUTF16String& title)
    : CABCWindowHandlers(WindowOf(dialog)), fDialog(dialog) {
  width = std::max(0, width);
  height = std::max(0, height);
  NSLumShell::TWindowProperties properties = GetWindowProperties();
  PlaceDialogWindow(*this, width, height, width, height, width, height, properties);
  properties.unused519 = 0;
  CopyTitle(title, properties);
  SetWindowProperties(properties);
  // Raised only after the shell has accepted the properties, for the same reason as in the modal
  // dialog.
  ++gOpenModelessDialogs;
}

CABCModelessDialog::~CABCModelessDialog() {
  // Covers a dialog destroyed without a completed Close. After Close the flag is false, and the
  // count is not lowered twice.
  if (fCounted) --gOpenModelessDialogs;
}

int CABCModelessDialog::GetOpenModelessDialogCount() noexcept { return gOpenModelessDialogs; }

void CABCModelessDialog::Close() {
  // Goes first: if the check throws, the dialog remains counted and no wake-up is sent. A repeated
  // Close that succeeds finds fCounted false and leaves the count alone.
  CheckLumShellResult(fDialog->Close());
  if (fCounted) --gOpenModelessDialogs;
  fCounted = false;
  WakeUpAfterClose();
}
void CABCModelessDialog::BringToFront() { CheckLumShellResult(fDialog->BringToFront()); }

NSLumShell::TWindowProperties CABCModelessDialog::GetWindowProperties() const {
  return ReadProperties<NSLumShell::IModelessDialog, NSLumShell::TWindowProperties>(fDialog);
}

void CABCModelessDialog::SetWindowProperties(const NSLumShell::TWindowProperties& properties) {
  CheckLumShellResult(fDialog->SetProperties(properties));
}

TResult CABCModelessDialog::DoSizeChanged(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return CallSizeChanged(a, b, c, d);
}
TResult CABCModelessDialog::WindowChange(std::int64_t a, std::int64_t b) { return CallWindowChange(a, b); }
TResult CABCModelessDialog::WindowFlag(std::int32_t flag) { return CallWindowFlag(flag); }
TResult CABCModelessDialog::DoKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) {
  return CallKeyDown(event, outHandled);
}
TResult CABCModelessDialog::WindowState(std::int32_t state) {
  return Responded([&] { OnWindowState(state != 0); });
}
TResult CABCModelessDialog::DoUpdateMenus(NSLumShell::IMenuBar* menuStatus) {
  return CallUpdateMenus(menuStatus);
}
TResult CABCModelessDialog::DoCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) {
  return CallCommand(event, outHandled);
}
TResult CABCModelessDialog::QueryWindowFlag(std::int32_t* outAnswer) {
  return CallQueryWindowFlag(outAnswer);
}
TResult CABCModelessDialog::DoCloseRequested(std::int32_t reason) { return CallCloseRequested(reason); }

// Changes only the size and the title. The window is neither centred nor fitted to a screen,
// unlike the dialogs, and it takes part in no count.
CABCDocumentWindow::CABCDocumentWindow(NSLumShell::IDocumentWindow* window, std::int32_t width,
                                       std::int32_t height, const TUTF16String& title)
    : CABCWindowHandlers(WindowOf(window)), fDocumentWindow(window) {
  NSLumShell::TWindowProperties properties = GetWindowProperties();
  // The size asked for is that of the content, so the current frame is converted, resized and
  // converted back. The top left corner of the content stays put: with content.left at 108 and a
  // width of 800, content.right becomes 908. Negative sizes count as 0.
  TIntRect content = FrameToContentRect(
      TIntRect{properties.frameLeft, properties.frameTop, properties.frameRight, properties.frameBottom});
  content.right = content.left + std::max(0, width);
  content.bottom = content.top + std::max(0, height);
  const TIntRect frame = ContentToFrameRect(content);
  properties.frameLeft = frame.left;
  properties.frameTop = frame.top;
  properties.frameRight = frame.right;
  properties.frameBottom = frame.bottom;
  CopyTitle(title, properties);
  SetWindowProperties(properties);
}

void CABCDocumentWindow::Close() {
  CheckLumShellResult(fDocumentWindow->Close());
  // Comes after the check, so a close that fails with an exception does not wake the shell.
  WakeUpAfterClose();
}

NSLumShell::TWindowProperties CABCDocumentWindow::GetWindowProperties() const {
  return ReadProperties<NSLumShell::IDocumentWindow, NSLumShell::TWindowProperties>(fDocumentWindow);
}

void CABCDocumentWindow::SetWindowProperties(const NSLumShell::TWindowProperties& properties) {
  CheckLumShellResult(fDocumentWindow->SetProperties(properties));
}

// Document windows report their state here, with four more values. WindowState below calls this
// version and not the one with a single bool, so an override of that one is not reached from it.
void CABCDocumentWindow::OnWindowState(bool, std::int64_t, std::int64_t, std::int64_t, std::int64_t) {}

TResult CABCDocumentWindow::DoSizeChanged(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return CallSizeChanged(a, b, c, d);
}
TResult CABCDocumentWindow::WindowChange(std::int64_t a, std::int64_t b) { return CallWindowChange(a, b); }
TResult CABCDocumentWindow::WindowFlag(std::int32_t flag) { return CallWindowFlag(flag); }
TResult CABCDocumentWindow::DoKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) {
  return CallKeyDown(event, outHandled);
}
TResult CABCDocumentWindow::WindowState(std::int32_t state, std::int64_t a, std::int64_t b, std::int64_t c,
                                        std::int64_t d) {
  return Translated([&] { OnWindowState(state != 0, a, b, c, d); });
}
TResult CABCDocumentWindow::DoUpdateMenus(NSLumShell::IMenuBar* menuStatus) {
  return CallUpdateMenus(menuStatus);
}
TResult CABCDocumentWindow::DoCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) {
  return CallCommand(event, outHandled);
}
TResult CABCDocumentWindow::QueryWindowFlag(std::int32_t* outAnswer) {
  return CallQueryWindowFlag(outAnswer);
}
TResult CABCDocumentWindow::DoCloseRequested(std::int32_t reason) { return CallCloseRequested(reason); }

// ---------------------------------------------------------------------------
// Window lists

namespace {

// Lives on the caller's stack and is filled while the shell enumerates, so the shell must be done
// with it when the enumeration call returns. It stores plain pointers and takes no reference to
// them.
class CModalDialogCollector final : public NSLumShell::IModalDialogGetter {
 public:
  // Appends, so the shell may deliver the list in several batches and their order is kept. An
  // empty or null batch counts as success. Growing the vector can throw, and the catch turns that
  // into a result code for the shell.
  TResult AddDialog(NSLumShell::IModalDialog* const* dialogs, std::int32_t count) override {
    try {
      if (count > 0 && dialogs != nullptr) fDialogs.insert(fDialogs.end(), dialogs, dialogs + count);
      return kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  }
  std::vector<NSLumShell::IModalDialog*> fDialogs;
};

class CDocumentWindowCollector final : public NSLumShell::IDocumentWindowGetter {
 public:
  TResult AddWindow(NSLumShell::IDocumentWindow* const* windows, std::int32_t count) override {
    try {
      if (count > 0 && windows != nullptr) fWindows.insert(fWindows.end(), windows, windows + count);
      return kOK;
    } catch (...) {
      return NSLumShellUtils::TranslateExceptionToLumShellCode();
    }
  }
  std::vector<NSLumShell::IDocumentWindow*> fWindows;
};

}  // namespace

// Keeps the order in which the shell delivers the dialogs. CenterOverFrontWindow relies on the
// first being the front one.
std::vector<NSLumShell::IModalDialog*> GetModalDialogsZ() {
  CModalDialogCollector collector;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().EnumerateModalDialogs(&collector));
  return collector.fDialogs;
}

std::vector<NSLumShell::IDocumentWindow*> GetDocumentWindowsZ() {
  CDocumentWindowCollector collector;
  CheckLumShellResult(NSLumShellUtils::GetLumShell().EnumerateDocumentWindows(&collector));
  return collector.fWindows;
}

// Every document window the shell lists must have a wrapper, since LookupWindow raises an error
// for an unknown one instead of skipping it. A wrapper of another kind fails the cast and is left
// out. The order of the shell's list is kept.
std::vector<CABCDocumentWindow*> GetGlueDocumentWindowsZ() {
  std::vector<CABCDocumentWindow*> windows;
  for (NSLumShell::IDocumentWindow* window : GetDocumentWindowsZ())
    if (auto* glue = dynamic_cast<CABCDocumentWindow*>(&LookupWindow(WindowOf(window))))
      windows.push_back(glue);
  return windows;
}

}  // namespace NSLumShellGlue
