#include "gui/glue/WindowGlue.h"

#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace NSLumShellGlue {

using NSLumShellUtils::CheckLumShellResult;

namespace {

std::map<NSLumShell::IWindow*, CABCWindow*>& Registry() {
  static std::map<NSLumShell::IWindow*, CABCWindow*> registry;
  return registry;
}

int gOpenModalDialogs = 0;

NSLumShell::IWindow* WindowOf(NSLumShell::IModalDialog* dialog) {
  NSLumShell::IWindow* window = nullptr;
  CheckLumShellResult(dialog->GetWindow(&window));
  return window;
}

NSLumShell::IView* RootViewOf(NSLumShell::IWindow* window) {
  NSLumShell::IView* view = nullptr;
  CheckLumShellResult(window->GetRootView(&view));
  return view;
}

// Runs a handler for the shell: exceptions go to the responder.
template <class TCall>
NSLumShell::TResult Guarded(TCall call) {
  NSVorlith::CExceptionBodyScope scope;
  try {
    call();
  } catch (...) {
    NSVorlith::RespondToCurrentException();
  }
  return NSLumShell::kOK;
}

}  // namespace

CABCWindow::CABCWindow(NSLumShell::IWindow* window)
    : fWindow(window), fRootView(AdoptIView(RootViewOf(window))) {
  Registry()[window] = this;
}

CABCWindow::~CABCWindow() { Registry().erase(fWindow); }

CABCView& CABCWindow::GetRootView() const { return LookupViewOrThrow(fRootView->GetIView()); }

bool CABCWindow::IsActive() const {
  std::int32_t active = 0;
  CheckLumShellResult(fWindow->IsActive(&active));
  return active != 0;
}

CABCView* CABCWindow::GetFocusedView() const {
  NSLumShell::IView* focused = nullptr;
  CheckLumShellResult(fWindow->GetFocusedView(&focused));
  return LookupView(focused);
}

void CABCWindow::SetFocusedView(CABCView* viewOrNull) {
  CheckLumShellResult(fWindow->SetFocusedView(viewOrNull ? viewOrNull->GetIView() : nullptr));
}

NSLumShell::TInputState GetWindowInputState(const CABCWindow& window) {
  NSLumShell::TInputState state{};
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetInputState(window.GetIWindow(), &state));
  return state;
}

void DispatchWindowCommand(CABCWindow& window, std::int32_t commandID, std::optional<std::uint64_t> value) {
  if (!window.IsActive()) return;
  NSLumShell::TCommandEvent event{};
  event.kind = NSLumShell::kEventCommand;
  event.commandID = commandID;
  if (value) {
    event.userValue = *value;
  } else {
    const NSLumShell::TInputState state = GetWindowInputState(window);
    std::memcpy(&event.userValue, &state.modifiers, sizeof event.userValue);
  }
  NSLumShell::ILumShell& shell = NSLumShellUtils::GetLumShell();
  CheckLumShellResult(shell.FillEventState(&event));
  for (CABCView* view = window.GetFocusedView(); view != nullptr; view = view->GetParentView())
    if (view->HandleCommand(event)) return;
  if (window.HandleWindowCommand(event)) return;
  NSLumShell::ILumShellRunBehavior* application = nullptr;
  CheckLumShellResult(shell.GetRunBehavior(&application));
  std::int32_t handled = 0;
  CheckLumShellResult(application->OnCommand(event, &handled));
}

CABCWindow* LookupWindowOrNull(NSLumShell::IWindow* window) {
  if (window == nullptr) return nullptr;
  const auto found = Registry().find(window);
  return found == Registry().end() ? nullptr : found->second;
}

CABCWindow& LookupWindow(NSLumShell::IWindow* window) {
  CABCWindow* found = LookupWindowOrNull(window);
  if (found == nullptr)
    NSVorlith::RaiseException(
        NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
            .SetException(NSVorlith::NSVorlithDetails::XStdRangeError("Unknown IWindow instance")));
  return *found;
}

CABCModalDialog::CABCModalDialog(NSLumShell::IModalDialog* dialog, std::int32_t width, std::int32_t height,
                                 const TUTF16String& title)
    : CABCWindow(WindowOf(dialog)), fDialog(dialog) {
  NSLumShell::TModalDialogProperties properties = GetWindowProperties();
  properties.minWidth = properties.maxWidth = properties.width = std::max(0, width);
  properties.minHeight = properties.maxHeight = properties.height = std::max(0, height);
  properties.windowKind = 2201;
  properties.flag519 = 0;
  const std::size_t units = std::min<std::size_t>(title.size(), 1023);
  std::memset(properties.title, 0, sizeof(properties.title));
  std::memcpy(properties.title, title.data(), units * sizeof(char16_t));
  SetWindowProperties(properties);
  ++gOpenModalDialogs;
}

CABCModalDialog::~CABCModalDialog() { --gOpenModalDialogs; }

int CABCModalDialog::GetOpenModalDialogCount() noexcept { return gOpenModalDialogs; }

void CABCModalDialog::Close() { CheckLumShellResult(fDialog->Close()); }

NSLumShell::TModalDialogProperties CABCModalDialog::GetWindowProperties() const {
  NSLumShell::TModalDialogProperties properties{};
  CheckLumShellResult(fDialog->GetProperties(&properties));
  return properties;
}

void CABCModalDialog::SetWindowProperties(const NSLumShell::TModalDialogProperties& properties) {
  CheckLumShellResult(fDialog->SetProperties(properties));
}

void CABCModalDialog::SizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void CABCModalDialog::OnWindowChange(std::int64_t, std::int64_t) {}
void CABCModalDialog::OnWindowFlag(bool) {}
bool CABCModalDialog::KeyDown(const NSLumShell::TKeyEvent&) { return false; }
void CABCModalDialog::OnWindowState(bool) {}
void CABCModalDialog::UpdateMenus(NSLumShell::IMenuBar*) {}
bool CABCModalDialog::Command(const NSLumShell::TCommandEvent&) { return false; }
bool CABCModalDialog::QueryWindowOption() { return false; }
void CABCModalDialog::CloseRequested(std::int32_t) { Close(); }

NSLumShell::TResult CABCModalDialog::DoSizeChanged(std::int32_t a, std::int32_t b, std::int32_t c,
                                                   std::int32_t d) {
  return Guarded([&] { SizeChanged(a, b, c, d); });
}
NSLumShell::TResult CABCModalDialog::DoWindowChange(std::int64_t a, std::int64_t b) {
  return Guarded([&] { OnWindowChange(a, b); });
}
NSLumShell::TResult CABCModalDialog::DoWindowFlag(std::int32_t flag) {
  return Guarded([&] { OnWindowFlag(flag != 0); });
}
NSLumShell::TResult CABCModalDialog::DoKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) {
  if (outHandled) *outHandled = 0;
  return Guarded([&] {
    const bool handled = KeyDown(event);
    if (outHandled) *outHandled = handled ? 1 : 0;
  });
}
NSLumShell::TResult CABCModalDialog::DoWindowState(std::int32_t state) {
  return Guarded([&] { OnWindowState(state != 0); });
}
NSLumShell::TResult CABCModalDialog::DoUpdateMenus(NSLumShell::IMenuBar* menuStatus) {
  try {
    UpdateMenus(menuStatus);
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}
NSLumShell::TResult CABCModalDialog::DoCommand(const NSLumShell::TCommandEvent& event,
                                               std::int32_t* outHandled) {
  if (outHandled) *outHandled = 0;
  return Guarded([&] {
    const bool handled = Command(event);
    if (outHandled) *outHandled = handled ? 1 : 0;
  });
}
NSLumShell::TResult CABCModalDialog::DoQueryWindowFlag(std::int32_t* outAnswer) {
  if (outAnswer) *outAnswer = 0;
  return Guarded([&] {
    const bool answer = QueryWindowOption();
    if (outAnswer) *outAnswer = answer ? 1 : 0;
  });
}
NSLumShell::TResult CABCModalDialog::DoCloseRequested(std::int32_t reason) {
  return Guarded([&] { CloseRequested(reason); });
}

}  // namespace NSLumShellGlue
