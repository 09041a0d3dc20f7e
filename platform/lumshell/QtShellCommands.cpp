// Commands: the menu bar's handler and the dispatch of commands.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

TResult CQtShell::InvalidateCommandStatus() {
  // Menus are rebuilt from the application's status on the next pass of the loop.
  ++fCommandStatusGeneration;
  return kOK;
}

TResult CQtShell::DispatchCommand(std::int32_t commandId, std::int64_t value) {
  TCommandEvent command{};
  command.kind = kEventCommand;
  command.commandID = commandId;
  command.userValue = static_cast<std::uint64_t>(value);
  FillEventState(&command);
  CCallback callback;
  QWidget* active = QApplication::activeWindow();
  CQtWindow* window = nullptr;
  for (CQtWindow* open : fWindows)
    if (open->Widget() == active) window = open;
  // Without a window system nothing is active; the front window stands in.
  if (window == nullptr && active == nullptr && !fWindows.empty()) window = fWindows.front();
  if (window) {
    for (CQtView* view = window->fFocused; IsLive(view);) {
      CQtView* parent = view->fParent;
      std::int32_t handled = 0;
      if (view->fBehavior) view->fBehavior->DoHandleCommand(command, &handled);
      if (handled) return kOK;
      view = parent;
    }
    std::int32_t handled = 0;
    window->BehaviorCommand(command, &handled);
    if (handled) return kOK;
  }
  if (fRunBehavior == nullptr) return kIllegalCallSequence;
  std::int32_t handled = 0;
  const TResult result = fRunBehavior->OnCommand(command, &handled);
  if (result != kOK) fRunBehavior->OnError(result);
  return result;
}

TResult CShellMenuHandler::UpdateMenus(IMenuBar* menuStatus) {
  if (gShell == nullptr) return kOK;
  CCallback callback;
  for (CQtWindow* window : gShell->fWindows)
    if (!window->IsClosed()) return window->BehaviorUpdateMenus(menuStatus);
  return kOK;
}

TResult CShellMenuHandler::MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) {
  if (outHandled) *outHandled = 1;
  return gShell ? gShell->DispatchCommand(event.commandID, static_cast<std::int64_t>(event.userValue)) : kOK;
}

}  // namespace NSLumShellQtBackend
