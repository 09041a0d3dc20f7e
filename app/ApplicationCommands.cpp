#include "app/ApplicationCommands.h"

#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/MenuText.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/WidgetGlue.h"

namespace NSSnipora {
namespace {

// Every command the application answers itself, in whichever of its menus
// the texts place it: quit, about, open, preferences and the help links.
constexpr std::int32_t kApplicationCommands[] = {50001, 50002, 50004, 50016, 20502,
                                                 20503, 20504, 20505, 20506};

// The application's menus: index, text resource, whether the menu is added
// with the title of its text.
struct TApplicationMenu {
  std::int32_t index;
  std::uint16_t resource;
  bool added;
};
constexpr TApplicationMenu kApplicationMenus[] = {
    {0, 10, false}, {1, 11, false}, {2, 12, true}, {3, 13, true}, {9, 20, false}};
constexpr std::int32_t kHelpMenu = 9;

struct TLoadedMenu {
  std::vector<NSLumShell::TMenuItem> items;
  TUTF16String title;
};

// Parsed once, on the first menu set-up, and kept to the end.
const std::vector<TLoadedMenu>& GetLoadedMenus() {
  static const std::vector<TLoadedMenu> menus = [] {
    std::vector<TLoadedMenu> loaded;
    for (const TApplicationMenu& menu : kApplicationMenus) {
      const NSCorvane::TResourceID id = NSCorvane::MakeMenuResourceID(kApplicationMenuGroup, menu.resource);
      TLoadedMenu entry;
      if (menu.added)
        entry.items = NSLumShellUtils::LoadMenusFromResource(id, entry.title);
      else
        entry.items = NSLumShellUtils::LoadMenus(id);
      loaded.push_back(std::move(entry));
    }
    return loaded;
  }();
  return menus;
}

void EnableMenuItem(std::vector<NSLumShell::TMenuItem>& items, std::int32_t command) {
  for (NSLumShell::TMenuItem& item : items)
    if (item.commandID == command) item.flags |= 2;
}

}  // namespace

void LoadApplicationMenus(NSLumShell::IMenuBar* menuBar) {
  const std::vector<TLoadedMenu>& menus = GetLoadedMenus();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    NSLumShellUtils::SetMenuItems(*menuBar, kApplicationMenus[i].index, menus[i].items);
    if (kApplicationMenus[i].added)
      NSLumShellUtils::CheckLumShellResult(
          menuBar->AddMenu(kApplicationMenus[i].index, menus[i].title.c_str()));
  }
}

void SetUpApplicationMenus(NSLumShell::IMenuBar* menuBar) {
  LoadApplicationMenus(menuBar);
  std::int32_t attributes[5] = {};
  NSLumShellUtils::CheckLumShellResult(menuBar->GetAttributes(attributes, 5));
  for (std::int32_t& word : attributes) word = 1;
  NSLumShellUtils::CheckLumShellResult(menuBar->SetAttributes(attributes, 5));
  // Without a window nothing else enables them, and a disabled Quit would
  // leave no way out but a signal.
  for (std::int32_t menu : {0, 1, kHelpMenu}) {
    std::vector<NSLumShell::TMenuItem> items = NSLumShellUtils::GetMenuItems(*menuBar, menu);
    for (std::int32_t command : kApplicationCommands) EnableMenuItem(items, command);
    NSLumShellUtils::SetMenuItems(*menuBar, menu, items);
  }
}

void PassApplicationEventToWidgets() {
  if (NSLumControlsUtils::IsLumControlsOpen())
    NSLumControlsUtils::GetLumControls().HandleApplicationEvent(nullptr);
}

}  // namespace NSSnipora
