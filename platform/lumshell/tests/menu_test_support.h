// Shared by the menu tests: a dialog to show a menu bar in, and a program
// side that enables items by command before a menu opens and records the
// commands it receives.
#pragma once

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellTestDialog.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace NSMenuTests {

using namespace NSLumShell;

class CProgram final : public IMenuHandler {
 public:
  TResult UpdateMenus(IMenuBar* status) override {
    ++fUpdates;
    for (std::int32_t menu = 0; menu < 4; ++menu) {
      std::int32_t count = 0;
      status->GetItemCount(menu, &count);
      if (count == 0) continue;
      std::vector<TMenuItem> items(static_cast<std::size_t>(count));
      status->GetItems(menu, items.data(), items.size() * sizeof(TMenuItem));
      for (TMenuItem& item : items) {
        if (item.commandID == 0) continue;
        item.flags = (fEnabled.count(item.commandID) ? kMenuItemEnabled : 0) |
                     (fChecked.count(item.commandID) ? kMenuItemChecked : 0);
      }
      status->SetItems(menu, items.data(), items.size() * sizeof(TMenuItem));
    }
    return kOK;
  }
  TResult MenuCommand(const TCommandEvent& event, std::int32_t* handled) override {
    fCommands.push_back(event.commandID);
    fValues.push_back(event.userValue);
    *handled = 1;
    return kOK;
  }
  std::set<std::int32_t> fEnabled, fChecked;
  std::vector<std::int32_t> fCommands;
  std::vector<std::uint64_t> fValues;
  int fUpdates = 0;
};

// File: Open (Ctrl+O), a separator, Quit (Ctrl+Shift+Q); and loose items.
inline std::vector<TMenuItem> FileMenu() {
  TShortcut open{};
  open.keyText[0] = u'O';
  open.modifiers = kModifierCommand;
  TShortcut quit{};
  quit.keyText[0] = u'Q';
  quit.modifiers = kModifierCommand | kModifierShift;
  return {TMenuItem(-1, u"File", kMenuItemEnabled, 0), TMenuItem(0, u"Open", 0, 50004, &open, 11),
          TMenuItem(0, nullptr, 0, 0), TMenuItem(0, u"Quit", 0, 50001, &quit, 0)};
}

inline void SetItems(IMenuBar* bar, std::int32_t menu, const std::vector<TMenuItem>& items) {
  ASSERT_EQ(bar->SetItems(menu, items.data(), items.size() * sizeof(TMenuItem)), kOK);
}

}  // namespace NSMenuTests
