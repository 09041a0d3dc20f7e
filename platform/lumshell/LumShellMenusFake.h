// Test hooks of the headless shell's menus: choosing a command or pressing a
// shortcut as a person would, and the answer of the next context menu.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <vector>

namespace NSLumShellFake {

// Asks the handler for the menu status, then sends the command when its item
// is enabled; false when there is no such item or it is disabled.
bool ChooseMenuCommand(NSLumShell::IMenuBar* menuBar, std::int32_t commandID);
// The same for the item whose shortcut matches the key.
bool PressMenuShortcut(NSLumShell::IMenuBar* menuBar, const NSLumShell::TKeyEvent& key);

// The position the next context menu answers (-1: dismissed) and the items it showed.
void SetPopupMenuChoice(std::int32_t index);
const std::vector<NSLumShell::TMenuItem>& GetLastPopupMenu();

}  // namespace NSLumShellFake
