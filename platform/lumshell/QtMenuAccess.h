// Bridge from the shell's menu bars to Qt windows, for the shell's own
// windows.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <QKeySequence>
#include <QWidget>

namespace NSLumShellQt {

// Shows the menu bar's menus in a Qt window (a main window's own menu bar,
// else a menu bar along the window's top) and binds their shortcuts to it.
NSLumShell::TResult ShowMenuBarIn(NSLumShell::IMenuBar* menuBar, QWidget* window);
// Empty for a shortcut without a key.
QKeySequence ToKeySequence(const NSLumShell::TShortcut& shortcut);

}  // namespace NSLumShellQt
