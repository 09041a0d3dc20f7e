// The document window's menus, commands and keys. Until the window's own
// commands are built the application's menus stay as they are and every
// command and key goes on to the application; keys typed into the toolbar's
// text field stay the field's.
#include "mainwindow/SniporaWindow.h"

namespace NSSnipora {

bool CSniporaWindow::KeyDown(const NSLumShell::TKeyEvent&) { return false; }

void CSniporaWindow::UpdateMenus(NSLumShell::IMenuBar*) {}

bool CSniporaWindow::Command(const NSLumShell::TCommandEvent&) { return false; }

}  // namespace NSSnipora
