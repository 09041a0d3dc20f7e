// Menu items of the shell: reading and writing one menu's items, finding an
// item by command, shortcuts, view flags and the check of window property
// records. Shell failures are raised.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <vector>

namespace NSLumShellUtils {

// Position of the first item with the command, or -1.
int FindMenuItem(const std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID);
std::vector<NSLumShell::TMenuItem> GetMenuItems(NSLumShell::IMenuBar& menuBar, std::int32_t menuIndex);
void SetMenuItems(NSLumShell::IMenuBar& menuBar, std::int32_t menuIndex,
                  const std::vector<NSLumShell::TMenuItem>& items);
NSLumShell::TShortcut MakeShortcut(NSLumShell::ILumShell& shell, char16_t key, std::int32_t modifierCode);
// Bits 1 enabled, 2 takes keyboard focus, 4 wants hover tracking.
void SetViewRecordFlags(NSLumShell::IView& view, std::uint32_t bits, bool on);

// The fields of a window property record that the check reads.
struct TWindowPropertyFields {
  std::int32_t minWidth, minHeight, maxWidth, maxHeight, width, height;
  std::uint32_t flags[3];
  const char16_t* title;  // 1024 units
  std::int32_t windowKind;
};
bool IsValidWindowProperties(const TWindowPropertyFields& properties);
bool IsValidWindowProperties(const NSLumShell::TModalDialogProperties& properties);

}  // namespace NSLumShellUtils
