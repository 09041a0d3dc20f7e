#include "app/ApplicationCommands.h"

#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/MenuText.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/WidgetGlue.h"

namespace NSSnipora {
namespace {

constexpr std::int32_t kCommandOpen = 50004;
constexpr std::int32_t kHelpCommands[] = {20502, 20503, 20504, 20505, 20506};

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
  std::vector<NSLumShell::TMenuItem> file = NSLumShellUtils::GetMenuItems(*menuBar, 0);
  EnableMenuItem(file, kCommandOpen);
  NSLumShellUtils::SetMenuItems(*menuBar, 0, file);
  NSLumShellUtils::SetMenuItems(*menuBar, 1, NSLumShellUtils::GetMenuItems(*menuBar, 1));
  std::vector<NSLumShell::TMenuItem> help = NSLumShellUtils::GetMenuItems(*menuBar, kHelpMenu);
  for (std::int32_t command : kHelpCommands) EnableMenuItem(help, command);
  NSLumShellUtils::SetMenuItems(*menuBar, kHelpMenu, help);
}

void PassApplicationEventToWidgets() {
  if (NSLumControlsUtils::IsLumControlsOpen())
    NSLumControlsUtils::GetLumControls().HandleApplicationEvent(nullptr);
}

}  // namespace NSSnipora
