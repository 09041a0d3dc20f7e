// Commands: the window they go to; the core dispatches them.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

TResult CQtShell::InvalidateCommandStatus() {
  // Menus are rebuilt from the application's status on the next pass of the loop.
  return kOK;
}

CShellWindow* CQtShell::CommandWindow() {
  QWidget* active = QApplication::activeWindow();
  for (CShellWindow* open : Windows())
    if (static_cast<CQtWindow*>(open)->Widget() == active) return open;
  return active == nullptr ? FrontWindow() : nullptr;
}

}  // namespace NSLumShellQtBackend
