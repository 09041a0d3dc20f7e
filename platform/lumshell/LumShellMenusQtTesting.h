// Test hooks of the Qt shell's menu bars: a menu opened on its title as a
// person would (the program updates it first), an item chosen in it, a key
// delivered with its shortcut lookup, and the open menu as a picture.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <cstdint>

namespace NSLumShellQtTesting {

// Opens the menu that holds the command's item in the menu bar shown in the
// window and triggers the item; false when there is no such item or the
// program left it disabled.
bool ChooseMenuItem(NSLumShell::IMenuBar* menuBar, NSLumShell::IWindow* window, std::int32_t commandID);
// The key as the window system delivers it: the window's shortcuts see it
// first, then the focused view.
bool PressKey(NSLumShell::IWindow* window, const NSLumShell::TKeyEvent& key);
// Opens the menu of that index (menu texts' order) in the window's menu bar,
// writes it as a PNG file and closes it.
bool SaveMenuImage(NSLumShell::IMenuBar* menuBar, NSLumShell::IWindow* window, std::int32_t menuIndex,
                   const char* pngPath);

}  // namespace NSLumShellQtTesting
