/*
 * Treats a menu as a plain vector: its items are copied out, searched or changed by the caller,
 * and written back as a whole list. Shortcuts and view flags are likewise built or changed in a
 * local record. Failed shell calls raise, while the window property check only answers yes or no.
 */
#include "gui/glue/ShellMenus.h"

#include "foundation/corvane/shell/LumShellUtils.h"

namespace NSLumShellUtils {

using NSLumShell::TMenuItem;

int FindMenuItem(const std::vector<TMenuItem>& items, std::int32_t commandID) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].commandID == commandID) return static_cast<int>(i);
  return -1;
}

std::vector<TMenuItem> GetMenuItems(NSLumShell::IMenuBar& menuBar, std::int32_t menuIndex) {
  std::int32_t count = 0;
  CheckLumShellResult(menuBar.GetItemCount(menuIndex, &count));
  if (count <= 0) return {};
  std::vector<TMenuItem> items(static_cast<std::size_t>(count));
  // The shell takes the buffer's size in bytes, not the number of items.
  CheckLumShellResult(menuBar.GetItems(menuIndex, items.data(), items.size() * sizeof(TMenuItem)));
  return items;
}

void SetMenuItems(NSLumShell::IMenuBar& menuBar, std::int32_t menuIndex,
                  const std::vector<TMenuItem>& items) {
  CheckLumShellResult(
      menuBar.SetItems(menuIndex, items.empty() ? nullptr : items.data(), items.size() * sizeof(TMenuItem)));
}

NSLumShell::TShortcut MakeShortcut(NSLumShell::ILumShell& shell, char16_t key, std::int32_t modifierCode) {
  NSLumShell::TShortcut shortcut{};
  CheckLumShellResult(shell.TranslateModifierCode(modifierCode, &shortcut.modifiers));
  shortcut.keyText[0] = key;
  shortcut.keyText[1] = 0;
  shortcut.form = 0;
  return shortcut;
}

void SetViewRecordFlags(NSLumShell::IView& view, std::uint32_t bits, bool on) {
  // The whole record is read first, so writing it back changes nothing but the given bits.
  NSLumShell::TViewRecord record{};
  CheckLumShellResult(view.GetViewRecord(&record));
  record.flags = on ? (record.flags | bits) : (record.flags & ~bits);
  CheckLumShellResult(view.SetViewRecord(record));
}

bool IsValidWindowProperties(const TWindowPropertyFields& p) {
  const std::int32_t sizes[] = {p.minWidth, p.minHeight, p.maxWidth, p.maxHeight, p.width, p.height};
  for (std::int32_t size : sizes)
    if (size < 0) return false;
  // Width and height are either both zero or both set. With both zero the limits are not compared
  // with each other at all.
  if ((p.width == 0) != (p.height == 0)) return false;
  if (p.width != 0) {
    if (p.minWidth > p.maxWidth || p.minHeight > p.maxHeight) return false;
    if (p.minWidth > p.width || p.minHeight > p.height) return false;
    if (p.width > p.maxWidth || p.height > p.maxHeight) return false;
  }
  for (std::uint32_t flag : p.flags)
    if (flag > 1) return false;
  if (!p.title) return false;
  // The scan stops at 1024 units, so a title without a terminator is never read further and fails,
  // while 1023 units still pass.
  std::size_t length = 0;
  while (length < 1024 && p.title[length]) ++length;
  if (length > 1023) return false;
  return p.windowKind == 2200 || p.windowKind == 2201;
}

bool IsValidWindowProperties(const NSLumShell::TModalDialogProperties& p) {
  // This record supplies two flags; the third is filled with 0, which always passes.
  return IsValidWindowProperties(TWindowPropertyFields{
      p.minWidth,
      p.minHeight,
      p.maxWidth,
      p.maxHeight,
      p.width,
      p.height,
      {static_cast<std::uint32_t>(p.modified), static_cast<std::uint32_t>(p.unused519), 0},
      p.title,
      p.windowKind});
}

}  // namespace NSLumShellUtils
