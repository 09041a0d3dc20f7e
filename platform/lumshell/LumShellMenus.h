// Menu bars, menu status and context menus.
#pragma once

#include "platform/lumshell/LumShellApplication.h"

// ---------------------------------------------------------------------------
// Menus: the menu bar, the menu status the program sets before a menu opens,
// and context menus. Items travel as 576-byte records.
// ---------------------------------------------------------------------------
namespace NSLumShell {

constexpr std::uint32_t kMenuItemChecked = 1;
constexpr std::uint32_t kMenuItemEnabled = 2;

struct TMenuItem {
  std::int32_t menuIndex;  // -1 for none (items of popup menus)
  char16_t title[256];
  std::uint32_t flags;
  TShortcut shortcut;
  std::int32_t commandID;
  std::uint64_t userValue;

  TMenuItem() noexcept;
  // At most 255 units of the title are kept; no shortcut, user value 0.
  TMenuItem(std::int32_t index, const char16_t* titleText, std::uint32_t itemFlags,
            std::int32_t command) noexcept;
  // shortcutOrNull null: no shortcut.
  TMenuItem(std::int32_t index, const char16_t* titleText, std::uint32_t itemFlags, std::int32_t command,
            const TShortcut* shortcutOrNull, std::uint64_t value) noexcept;
};
static_assert(sizeof(TMenuItem) == 576);
static_assert(offsetof(TMenuItem, flags) == 516);
static_assert(offsetof(TMenuItem, shortcut) == 520);
static_assert(offsetof(TMenuItem, commandID) == 564);
static_assert(offsetof(TMenuItem, userValue) == 568);

// The menu bar, and also the menu status handed to the program before a menu
// opens: the program reads a menu's items, changes their flags and titles and
// writes them back. Sizes are in bytes (count x 576).
class IMenuBar {
 public:
  virtual TResult GetAttributes(std::int32_t* outWords, std::int32_t wordCount) = 0;
  virtual TResult SetAttributes(const std::int32_t* words, std::int32_t wordCount) = 0;
  virtual TResult GetItemCount(std::int32_t menuIndex, std::int32_t* outCount) = 0;
  virtual TResult GetItems(std::int32_t menuIndex, TMenuItem* outItems, std::size_t byteSize) = 0;
  virtual TResult SetItems(std::int32_t menuIndex, const TMenuItem* items, std::size_t byteSize) = 0;
  // Shows a menu whose items were set; the menus are shown in index order.
  virtual TResult AddMenu(std::int32_t menuIndex, const char16_t* title) = 0;
  virtual TResult Release() = 0;

 protected:
  ~IMenuBar() = default;
};

// The program's side of a menu bar.
class IMenuHandler {
 public:
  // Before a menu opens or a shortcut acts: set enabling, checks and titles.
  virtual TResult UpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;

 protected:
  ~IMenuHandler() = default;
};

constexpr std::int32_t kPopupMenuAtPoint = 1;   // the menu opens at the point
constexpr std::int32_t kPopupMenuOverItem = 2;  // the chosen item opens over the point

}  // namespace NSLumShell

// A menu bar whose menus open in the window (null: a menu bar of no window
// yet); the handler is asked before each menu opens and receives the
// commands. Without a handler, commands go to the focused view, its parents,
// the active window and the application, as the shell offers them.
NSLumShell::TResult LumShell_CreateMenuBar(NSLumShell::ILumShell* shell, NSLumShell::IWindow* windowOrNull,
                                           NSLumShell::IMenuHandler* handler,
                                           NSLumShell::IMenuBar** outMenuBar);
// Shows the menu bar's menus in the window too.
NSLumShell::TResult LumShell_ShowMenuBarInWindow(NSLumShell::IMenuBar* menuBar, NSLumShell::IWindow* window);
